/*
 * Installs or removes the per-user freedesktop association of Firebird database files with the
 * program. apply builds the desktop entry and MIME package texts and writes them with writeFile,
 * then runs update-mime-database and xdg-mime through run. With no extension chosen, it deletes
 * both files and strips the program from mimeapps.list through removeDefault. Each helper returns
 * an empty string on success and a translated sentence on failure, and apply collects the
 * non-empty ones.
 */
#include "options/FileAssociations.h"

#include "core/IniFile.h"
#include "core/Language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace qm::options::associations {

namespace {

const QString Section = QStringLiteral("frmEnvironmentOptions");

QString tr(const char* key, const char* portuguese) {
    return core::lang().text(Section, QLatin1String(key), QString::fromUtf8(portuguese));
}

QString xdgDir(const char* variable, const QString& fallback) {
    const QString dir = qEnvironmentVariable(variable);
    // Only an absolute value of the variable is used. An unset, empty or relative value falls back
    // to the folder under the home directory, e.g. ".local/share" for XDG_DATA_HOME.
    return QDir::isAbsolutePath(dir) ? dir : QDir::home().filePath(fallback);
}

// Writes a file whole; the reason when it cannot.
QString writeFile(const QString& path, const QString& text) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return tr("AssocFolder", "Não foi possível criar a pasta %1.").arg(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return tr("AssocWrite", "Não foi possível gravar %1: %2").arg(path, file.errorString());
    return {};
}

// Runs a tool; the reason when it is missing or fails.
QString run(const QString& tool, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return tr("AssocTool", "A ferramenta \"%1\" não foi encontrada; instale o pacote xdg-utils e "
                               "shared-mime-info para completar a associação de arquivos.")
            .arg(tool);
    QProcess p;
    p.start(program, arguments);
    // A run fails when it does not start, does not end within 30000 ms, crashes, or exits
    // non-zero. The message prefers the tool's own standard error and uses QProcess's error text
    // when that is empty.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString why = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return tr("AssocToolFailed", "\"%1\" falhou: %2").arg(tool, why.isEmpty() ? p.errorString() : why);
    }
    return {};
}

// Quotes an argument of a desktop entry's Exec key when it needs it.
QString execArgument(const QString& path) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool plain = true;
    for (QChar c : path)
        plain = plain && !reserved.contains(c);
    if (plain)
        return path;
    QString escaped;
    for (QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    // Inside a desktop entry's string value every backslash is written twice.
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    return u'"' + escaped + u'"';
}

// Takes the type's default application out of mimeapps.list when it is ours.
QString removeDefault() {
    // When the user has no mimeapps.list, there is nothing to undo.
    const QString path = QDir(configHome()).filePath(QStringLiteral("mimeapps.list"));
    if (!QFileInfo::exists(path))
        return {};
    core::IniFile list(path);
    bool changed = false;
    for (const QString& section :
         {QStringLiteral("Default Applications"), QStringLiteral("Added Associations")}) {
        const QString value = list.value(section, MimeType);
        if (value.isEmpty())
            continue;
        QStringList apps = value.split(u';', Qt::SkipEmptyParts);
        // removeAll returns how many entries it dropped, so a section that does not name this
        // desktop file is left untouched.
        if (!apps.removeAll(DesktopFile))
            continue;
        changed = true;
        // The INI helper has no way to drop one key: the section is written again without it.
        const auto entries = list.entries(section);
        list.removeSection(section);
        // Keys other than MimeType are copied back unchanged. MimeType is written back only when
        // other applications remain, ending in ';': "other.desktop;quillmarsh.desktop;" becomes
        // "other.desktop;".
        for (const auto& [key, v] : entries)
            if (key.compare(MimeType, Qt::CaseInsensitive) != 0)
                list.setValue(section, key, v);
            else if (!apps.isEmpty())
                list.setValue(section, key, apps.join(u';') + u';');
    }
    if (changed && !list.save())
        return tr("AssocWrite", "Não foi possível gravar %1: %2").arg(path, list.errorString());
    return {};
}

} // namespace

QString dataHome() {
    return xdgDir("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString configHome() {
    return xdgDir("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString desktopEntryPath() {
    return QDir(dataHome()).filePath(QStringLiteral("applications/") + DesktopFile);
}

QString mimePackagePath() {
    return QDir(dataHome()).filePath(QStringLiteral("mime/packages/quillmarsh-firebird.xml"));
}

QString desktopEntry(const QString& executable) {
    // QString::arg fills only %1 and %2, so the Exec field code %f reaches the entry unchanged.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Quillmarsh\n"
                          "GenericName=Firebird Administration\n"
                          "Comment=Administration of Firebird databases\n"
                          "Exec=%1 %f\n"
                          "Icon=quillmarsh\n"
                          "Terminal=false\n"
                          "Categories=Development;Database;\n"
                          "MimeType=%2;\n")
        .arg(execArgument(executable), MimeType);
}

QString mimePackage(const QStringList& extensions) {
    QString globs;
    // Globs are written in lower case and marked not case-sensitive, so "*.fdb" also matches a
    // file named DATA.FDB.
    for (const QString& e : extensions)
        globs += QStringLiteral("    <glob pattern=\"*.%1\" case-sensitive=\"false\"/>\n").arg(e.toLower());
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"%1\">\n"
                          "    <comment>Firebird database</comment>\n"
                          "%2"
                          "  </mime-type>\n"
                          "</mime-info>\n")
        .arg(MimeType, globs);
}

QStringList apply(const QString& executable, bool gdb, bool fdb) {
    QStringList extensions;
    if (fdb)
        extensions << QStringLiteral("fdb");
    if (gdb)
        extensions << QStringLiteral("gdb");
    QStringList problems;
    const auto note = [&](const QString& problem) {
        if (!problem.isEmpty())
            problems << problem;
    };
    const QString mimeDir = QDir(dataHome()).filePath(QStringLiteral("mime"));
    if (extensions.isEmpty()) {
        // This is checked before deleting, so update-mime-database is run, and needed, only when
        // something had been installed.
        const bool had = QFileInfo::exists(mimePackagePath()) || QFileInfo::exists(desktopEntryPath());
        QFile::remove(mimePackagePath());
        QFile::remove(desktopEntryPath());
        note(removeDefault());
        if (had)
            note(run(QStringLiteral("update-mime-database"), {mimeDir}));
        return problems;
    }
    note(writeFile(desktopEntryPath(), desktopEntry(executable)));
    note(writeFile(mimePackagePath(), mimePackage(extensions)));
    // If either file could not be written, the tools are not run, so the MIME database and the
    // default application are never pointed at a half-written install.
    if (!problems.isEmpty())
        return problems;
    // The database is rebuilt before xdg-mime, so the new type is known when it becomes the
    // default. A failure of the first tool is recorded, but the second tool still runs.
    note(run(QStringLiteral("update-mime-database"), {mimeDir}));
    note(run(QStringLiteral("xdg-mime"), {QStringLiteral("default"), DesktopFile, MimeType}));
    return problems;
}

} // namespace qm::options::associations
