#pragma once

#include <QString>
#include <QStringList>

namespace qm::options {

// Makes the program the opener of Firebird database files on a freedesktop desktop, for the user alone:
// a desktop entry ($XDG_DATA_HOME/applications/quillmarsh.desktop), a MIME type for the chosen
// extensions ($XDG_DATA_HOME/mime/packages, then update-mime-database) and the default application of
// that type (xdg-mime default). With no extension chosen, what was installed is removed again.
namespace associations {

inline const QString MimeType = QStringLiteral("application/x-firebird-database");
inline const QString DesktopFile = QStringLiteral("quillmarsh.desktop");

// $XDG_DATA_HOME, else ~/.local/share.
QString dataHome();
// $XDG_CONFIG_HOME, else ~/.config.
QString configHome();
QString desktopEntryPath();
QString mimePackagePath();

// The desktop entry's text for the program at that path.
QString desktopEntry(const QString& executable);
// The MIME package's text for the extensions ("fdb", "gdb").
QString mimePackage(const QStringList& extensions);

// Installs (or, with no extension, removes) the association. Returns what could not be done, one
// clear sentence each (a missing tool, a folder that cannot be written); empty when all went well.
QStringList apply(const QString& executable, bool gdb, bool fdb);

} // namespace associations
} // namespace qm::options
