#include "shell/TfrmPrincipal.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmarsh"));
    qm::TfrmPrincipal window;
    window.showMaximized();
    return QApplication::exec();
}
