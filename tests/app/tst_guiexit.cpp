#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <csignal>

namespace {

// True once the process catches SIGHUP: the program's own termination handler is in place (the Firebird
// client library takes over SIGINT and SIGTERM only).
bool catchesHangUp(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << (SIGHUP - 1))) != 0;
    return false;
}

} // namespace

// The sanitized program under a real X server: ended by a signal, it exits cleanly, and the leak check
// at its exit finds nothing of ours (third-party leaks are listed in tests/lsan.supp).
class TestGuiExit : public QObject {
    Q_OBJECT

private slots:
    void endsCleanlyUnderXServer() {
        const QString program = QStringLiteral(QM_BINARY_DIR "/quillmarsh");
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QSKIP("Xvfb is not installed");
        QVERIFY2(QFile::exists(program), qPrintable(program));

        // Xvfb picks a free display and names it on its standard output.
        QProcess server;
        server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"});
        QVERIFY(server.waitForStarted());
        QByteArray display;
        while (!display.contains('\n') && server.waitForReadyRead(30000))
            display += server.readAllStandardOutput();
        QVERIFY2(!display.trimmed().isEmpty(), "Xvfb named no display");

        const auto home = qm::test::makeTempDir();
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display.trimmed()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("LSAN_OPTIONS"),
                   QStringLiteral("suppressions=" QM_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0"));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(program, {"--home", home->path(), "--no-splash"});
        QVERIFY(app.waitForStarted());
        for (int i = 0; i < 1200 && app.state() == QProcess::Running && !catchesHangUp(app.processId()); ++i)
            QThread::msleep(100);
        QVERIFY2(app.state() == QProcess::Running, app.readAll().constData());
        QThread::msleep(500); // let the window come up and the event loop start
        ::kill(pid_t(app.processId()), SIGTERM);
        const bool finished = app.waitForFinished(120000);
        const QByteArray output = app.readAll();
        server.terminate();
        server.waitForFinished(10000);
        QVERIFY(finished);
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QVERIFY2(!output.contains("LeakSanitizer"), output.constData());
        QCOMPARE(app.exitCode(), 0);
        // Closed as its window closes: the registrations were written back.
        QVERIFY(QFile::exists(QDir(home->path()).filePath(QStringLiteral("databases.qmrx"))));
    }
};

QTEST_GUILESS_MAIN(TestGuiExit)
#include "tst_guiexit.moc"
