/*
 * Opens a file dialog filtered to libfbclient, libgds or any .so library, starting in the system
 * library directory.
 */
#include "widgets/ClientLibrary.h"

#include "widgets/Ask.h"

namespace qm::widgets {

QString chooseClientLibrary(QWidget* parent) {
    return Ask::openFile(parent, QStringLiteral("DLL de Conexão"),
                         QStringLiteral("Biblioteca cliente|libfbclient*.so*;libgds*.so*;*.so*"),
                         QStringLiteral("/usr/lib/x86_64-linux-gnu"));
}

} // namespace qm::widgets
