// The Debian package made by `cpack -G DEB` from this build: its dependencies, and every file where the
// program and the desktop look for it once the package is unpacked into a scratch root.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Result of one child process: exitCode stays -1 unless the process exited normally, and out holds
// stdout and stderr together.
struct Run {
    int exitCode = -1;
    QString out;
};

// Merges the output channels so a failing tool's messages appear in the failure text. It waits up
// to 600000 ms, ten minutes, because cpack builds the whole package.
Run run(const QString& program, const QStringList& args, const QString& dir = {}) {
    QProcess p;
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(600000);
    // The exit code of a crashed process is meaningless, so a crash reports -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

} // namespace

class TestDebianPackage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir{QDir(qEnvironmentVariable("QM_TEST_TMP", QDir::tempPath())).filePath("deb-XXXXXX")};
    // m_package is the path of the single built .deb, and m_root is the folder it is unpacked
    // into. Every later test reads one or both.
    QString m_package;
    QString m_root;

private slots:
    // Skips the whole class when cpack, dpkg-deb or dpkg-shlibdeps is missing. It then builds the
    // package from the configured build tree into the temporary folder and unpacks its files with
    // dpkg-deb -x, which runs no install scripts.
    void initTestCase() {
        for (const char* tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
        QVERIFY(m_dir.isValid());
        const Run made =
            run(QStringLiteral("cpack"),
                {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                 QStringLiteral(QM_BINARY_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), m_dir.path()},
                QStringLiteral(QM_BINARY_DIR));
        QVERIFY2(made.exitCode == 0, qPrintable(made.out));
        const QStringList debs = QDir(m_dir.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
        // Exactly one .deb must result; otherwise it would be unclear which package the other
        // tests examine.
        QCOMPARE(debs.size(), 1);
        m_package = QDir(m_dir.path()).filePath(debs.first());
        m_root = QDir(m_dir.path()).filePath(QStringLiteral("root"));
        const Run unpacked = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_package, m_root});
        QVERIFY2(unpacked.exitCode == 0, qPrintable(unpacked.out));
    }

    void dependsOnTheLibrariesItUses_data() {
        QTest::addColumn<QString>("package");
        QTest::newRow("firebird client (loaded at run time)") << "libfbclient2";
        QTest::newRow("qt widgets") << "libqt6widgets6";
        QTest::newRow("qt charts") << "libqt6charts6";
        QTest::newRow("qscintilla") << "libqscintilla2-qt6";
        QTest::newRow("xlsxwriter") << "libxlsxwriter";
    }
    // Prints only the Depends field. The check is a substring match, so a name still matches when
    // version constraints follow it.
    void dependsOnTheLibrariesItUses() {
        QFETCH(QString, package);
        const Run fields =
            run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_package, QStringLiteral("Depends")});
        QCOMPARE(fields.exitCode, 0);
        QVERIFY2(fields.out.contains(package), qPrintable(fields.out));
    }

    void filesWhereTheyAreLookedFor_data() {
        QTest::addColumn<QString>("path");
        // Paths are relative to m_root, the root of the unpacked package.
        QTest::newRow("program") << "usr/bin/quillmarsh";
        QTest::newRow("command line") << "usr/bin/quillmarsh-cli";
        // The program looks for "Languages" in ../share/quillmarsh beside its own folder.
        QTest::newRow("english texts") << "usr/bin/../share/quillmarsh/Languages/en_us.ini";
        QTest::newRow("messages") << "usr/bin/../share/quillmarsh/Languages/default_messages.ini";
        QTest::newRow("desktop entry") << "usr/share/applications/quillmarsh.desktop";
        QTest::newRow("mime type") << "usr/share/mime/packages/quillmarsh-firebird.xml";
        QTest::newRow("icon") << "usr/share/icons/hicolor/scalable/apps/quillmarsh.svg";
    }
    void filesWhereTheyAreLookedFor() {
        QFETCH(QString, path);
        QVERIFY2(QFileInfo::exists(QDir(m_root).filePath(path)), qPrintable(path));
    }

    // Runs the unpacked command-line binary in place, so its libraries must come from the system.
    // It must exit with 0 and print "usage:".
    void installedCommandLineRuns() {
        const Run help =
            run(QDir(m_root).filePath(QStringLiteral("usr/bin/quillmarsh-cli")), {QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.contains(QStringLiteral("usage:")), qPrintable(help.out));
    }

    // The desktop entry starts the program on the file and names the MIME type the package declares, and the
    // MIME database accepts the declaration: a double-click on a .fdb or .gdb file reaches the program.
    void desktopEntryAndMimeTypeAgree() {
        QFile entry(QDir(m_root).filePath(QStringLiteral("usr/share/applications/quillmarsh.desktop")));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        // The newlines around each key make it match only as a whole line of the entry.
        QVERIFY(text.contains(QStringLiteral("\nExec=quillmarsh %f\n")));
        QVERIFY(text.contains(QStringLiteral("\nMimeType=application/x-firebird-database;\n")));
        // The checks on the desktop entry have already passed when this part is skipped for a
        // missing tool.
        if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
            QSKIP("update-mime-database is not installed");
        const QString mime = QDir(m_root).filePath(QStringLiteral("usr/share/mime"));
        // Regenerates the MIME cache inside the unpacked tree, so globs2 there is built from the
        // package's own declaration.
        const Run updated = run(QStringLiteral("update-mime-database"), {mime});
        QVERIFY2(updated.exitCode == 0, qPrintable(updated.out));
        QFile globs(QDir(mime).filePath(QStringLiteral("globs2")));
        QVERIFY(globs.open(QIODevice::ReadOnly));
        const QString table = QString::fromUtf8(globs.readAll());
        // Both database extensions must map to the type named by the desktop entry.
        for (const char* pattern :
             {"application/x-firebird-database:*.fdb", "application/x-firebird-database:*.gdb"})
            QVERIFY2(table.contains(QLatin1String(pattern)), qPrintable(table));
    }
};

QTEST_GUILESS_MAIN(TestDebianPackage)
#include "tst_debianpackage.moc"
