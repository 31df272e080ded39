/*
 * Resolves the program's home and data folders from process-wide overrides, environment variables
 * and the executable's location, and builds the file paths under them. setHome and setDataDir
 * store overrides that every later call reads; nothing is cached, so each path call resolves the
 * folders again. Every home except the executable's own folder is created before it is returned.
 */
#include "core/ProgramHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qm::core::home {

namespace {

QString& explicitHome() {
    static QString dir;
    return dir;
}

QString& explicitDataDir() {
    static QString dir;
    return dir;
}

QString executableDir() {
    // Without an application object, as before QCoreApplication is built, the current folder is
    // used in place of the executable's.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

bool isSystemFolder(const QString& dir) {
    static const char* const prefixes[] = {"/usr/", "/opt/", "/bin", "/sbin", "/lib", "/snap/"};
    // The trailing slash lets a prefix match the folder itself: "/usr" becomes "/usr/" and matches
    // "/usr/", as "/usr/bin" becomes "/usr/bin/" and does too.
    const QString path = QDir(dir).absolutePath() + u'/';
    for (const char* p : prefixes)
        if (path.startsWith(QLatin1String(p)))
            return true;
    return false;
}

QString ensure(const QString& dir) {
    // Creates the folder and any missing parents, then returns its absolute path.
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

} // namespace

void setHome(const QString& dir) {
    explicitHome() = dir;
}
void setDataDir(const QString& dir) {
    explicitDataDir() = dir;
}

QString homeDir() {
    if (!explicitHome().isEmpty())
        return ensure(explicitHome());
    const QString env = qEnvironmentVariable("QUILLMARSH_HOME");
    if (!env.isEmpty())
        return ensure(env);
    const QString exe = executableDir();
    const QFileInfo info(exe);
    // A writable executable folder outside the system prefixes makes a portable copy keep its
    // files beside the program.
    if (info.isWritable() && !isSystemFolder(exe))
        return exe;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return ensure(config + QStringLiteral("/quillmarsh"));
}

QString dataDir() {
    if (!explicitDataDir().isEmpty())
        return explicitDataDir();
    const QString candidates[] = {homeDir(), executableDir(),
                                  executableDir() + QStringLiteral("/../share/quillmarsh")};
    // The first candidate holding a Languages folder wins; when none does, the home is returned
    // even though it has none.
    for (const QString& dir : candidates)
        if (QFileInfo(dir + QStringLiteral("/Languages")).isDir())
            return QDir(dir).absolutePath();
    return homeDir();
}

QString configPath() {
    return homeDir() + QStringLiteral("/Config.ini");
}
QString databasesPath() {
    return homeDir() + QStringLiteral("/databases.qmrx");
}
QString languagesDir() {
    return dataDir() + QStringLiteral("/Languages");
}
QString englishLanguageFile() {
    return languagesDir() + QStringLiteral("/en_us.ini");
}
QString messagesFile() {
    return languagesDir() + QStringLiteral("/default_messages.ini");
}

} // namespace qm::core::home
