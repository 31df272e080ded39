#pragma once

#include <QString>

namespace qm::core {

// Where the program keeps its files. The home holds "Config.ini" and "databases.qmrx"; the data folder
// holds the "Languages" folder. The home is, in order: the folder given with --home (setHome), the
// QUILLMARSH_HOME environment variable, the executable's folder when it is writable and not a system
// folder (a portable copy), else $XDG_CONFIG_HOME/quillmarsh.
namespace home {

void setHome(const QString& dir);
// Overrides the folder that holds "Languages" (tests point it at the sources).
void setDataDir(const QString& dir);
QString homeDir();
// The folder that holds "Languages": the home when it has one, else the executable's folder, else
// the installed data folder.
QString dataDir();

QString configPath();    // <home>/Config.ini
QString databasesPath(); // <home>/databases.qmrx
QString languagesDir();  // <data>/Languages
QString englishLanguageFile();
QString messagesFile();

} // namespace home
} // namespace qm::core
