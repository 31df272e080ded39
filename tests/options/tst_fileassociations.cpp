// Database files opened by the program from a file manager: the desktop entry, the MIME type and the
// default application are installed in a clean user data folder and removed again, as the freedesktop
// tools themselves then report.
#include "options/FileAssociations.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace qm::options;

namespace {

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString queryDefault() {
    QProcess p;
    p.start(QStringLiteral("xdg-mime"),
            {QStringLiteral("query"), QStringLiteral("default"), associations::MimeType});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

class TestFileAssociations : public QObject {
    Q_OBJECT
private slots:
    void init();
    void installAndRemove();
    void missingTools();
    void execLineQuotesPath();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFileAssociations::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", m_dir->filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", m_dir->filePath("config").toUtf8());
    QDir().mkpath(m_dir->filePath("config"));
}

void TestFileAssociations::installAndRemove() {
    if (QStandardPaths::findExecutable("xdg-mime").isEmpty() ||
        QStandardPaths::findExecutable("update-mime-database").isEmpty())
        QSKIP("xdg-utils or shared-mime-info is not installed");
    QCOMPARE(associations::apply("/opt/q/quillmarsh", true, true), QStringList());
    QVERIFY(readAll(associations::desktopEntryPath()).contains("Exec=/opt/q/quillmarsh %f\n"));
    const QString globs = readAll(m_dir->filePath("data/mime/globs2"));
    QVERIFY2(globs.contains("application/x-firebird-database:*.fdb") &&
                 globs.contains("application/x-firebird-database:*.gdb"),
             qPrintable(globs));
    QCOMPARE(queryDefault(), associations::DesktopFile);

    // Only ".fdb": ".gdb" files are no longer ours.
    QCOMPARE(associations::apply("/opt/q/quillmarsh", false, true), QStringList());
    QVERIFY(!readAll(m_dir->filePath("data/mime/globs2")).contains("*.gdb"));
    QCOMPARE(queryDefault(), associations::DesktopFile);

    // Neither: everything installed goes, and so does the default.
    QCOMPARE(associations::apply("/opt/q/quillmarsh", false, false), QStringList());
    QVERIFY(!QFile::exists(associations::desktopEntryPath()));
    QVERIFY(!QFile::exists(associations::mimePackagePath()));
    QVERIFY(!readAll(m_dir->filePath("data/mime/globs2")).contains("firebird"));
    QCOMPARE(queryDefault(), QString());
}

void TestFileAssociations::missingTools() {
    // No tool to be found: the files are written and the user is told what is missing.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", m_dir->filePath("nothing").toUtf8());
    const QStringList problems = associations::apply("/opt/q/quillmarsh", true, false);
    qputenv("PATH", path);
    QCOMPARE(problems.size(), 2);
    QVERIFY(problems[0].contains("update-mime-database"));
    QVERIFY(problems[1].contains("xdg-mime"));
    QVERIFY(QFile::exists(associations::desktopEntryPath()));

    // A data folder that cannot be made: a clear message, nothing else tried.
    QFile blocker(m_dir->filePath("blocked"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", m_dir->filePath("blocked/data").toUtf8());
    const QStringList refused = associations::apply("/opt/q/quillmarsh", true, true);
    QVERIFY(!refused.isEmpty());
    QVERIFY2(refused[0].contains("blocked/data"), qPrintable(refused.join('\n')));
}

void TestFileAssociations::execLineQuotesPath() {
    QVERIFY(associations::desktopEntry("/home/ana/My Apps/quillmarsh")
                .contains("Exec=\"/home/ana/My Apps/quillmarsh\" %f\n"));
    QVERIFY(associations::desktopEntry("/a/$x").contains("Exec=\"/a/\\\\$x\" %f\n"));
}

QTEST_GUILESS_MAIN(TestFileAssociations)
#include "tst_fileassociations.moc"
