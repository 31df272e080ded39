#include "shell/TfrmPrincipal.h"

#include <QMdiArea>

namespace qm {

TfrmPrincipal::TfrmPrincipal(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Quillmarsh " QUILLMARSH_VERSION));
    setCentralWidget(new QMdiArea(this));
}

} // namespace qm
