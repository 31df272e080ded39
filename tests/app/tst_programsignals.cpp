// The program ends cleanly on SIGTERM, SIGINT and SIGHUP whatever dialog is open: the program itself is
// started (offscreen) and sent the signal while a modal box waits for the user; it must end, saving its
// registrations without asking anything, and a save that fails then is said on the standard error. The
// script executor's "Script executado com sucesso!" box is taken through the same ending inside this
// process, under the sanitizers of the test build.
#include "app/ProgramWindows.h"
#include "core/ProgramHome.h"
#include "core/RegisteredDatabases.h"
#include "core/TerminationSignals.h"
#include "shell/TfrmPrincipal.h"
#include "sqltools/TfrmScriptExecute.h"
#include "support/QueryRows.h"
#include "support/Screenshots.h"
#include "support/TestDb.h"
#include "widgets/Ask.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

QByteArray randomBytes(int size) {
    QRandomGenerator random(14);
    QByteArray bytes(size, '\0');
    for (char& b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

// The program on a home of its own, offscreen, without the splash.
struct Program {
    QProcess process;

    void start(const QString& home, const QStringList& more = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("QUILLMARSH_HOME"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QM_PROGRAM_PATH),
                      QStringList{QStringLiteral("--home"), home, QStringLiteral("--no-splash")} + more);
    }
    ~Program() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

} // namespace

class TestProgramSignals : public QObject {
    Q_OBJECT

private slots:
    // A damaged "databases.qmrx" is copied aside and a box says so; the signal then ends the program,
    // which writes the registrations it could read (none) into a sound file.
    void damagedRegistrationsBox_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void damagedRegistrationsBox() {
        QFETCH(int, signal);
        const auto home = qm::test::makeTempDir();
        const QString registrations = home->filePath(QStringLiteral("databases.qmrx"));
        {
            QFile file(registrations);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(randomBytes(4096));
        }
        Program program;
        program.start(home->path());
        QVERIFY2(program.process.waitForStarted(), qPrintable(program.process.errorString()));
        // The copy is made just before the box is shown.
        const QDir dir(home->path());
        QTRY_VERIFY_WITH_TIMEOUT(!dir.entryList({QStringLiteral("databases.qmrx.damaged-*")}).isEmpty(),
                                 60000);
        QTest::qWait(1500);
        QCOMPARE(program.process.state(), QProcess::Running);
        QCOMPARE(::kill(pid_t(program.process.processId()), signal), 0);
        QVERIFY2(program.process.waitForFinished(60000), "the program did not end on the signal");
        const QString errors = QString::fromLocal8Bit(program.process.readAllStandardError());
        QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.process.exitCode() == 0, qPrintable(errors));
        QVERIFY2(!errors.contains(QLatin1String("Sanitizer")), qPrintable(errors));
        const auto saved = qm::core::RegisteredDatabases::load(registrations);
        QVERIFY2(saved.backupPath.isEmpty() && saved.error.isEmpty(), qPrintable(saved.error));
    }

    // The registrations cannot be written (a folder stands where the file goes): a close by signal says
    // so on the standard error instead of a box, and ends all the same.
    void saveFailureGoesToStandardError() {
        const auto home = qm::test::makeTempDir();
        QVERIFY(QDir(home->path()).mkdir(QStringLiteral("databases.qmrx")));
        Program program;
        program.start(home->path());
        QVERIFY2(program.process.waitForStarted(), qPrintable(program.process.errorString()));
        // The main window writes its settings file when it has read it.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home->filePath(QStringLiteral("Config.ini"))), 60000);
        QTest::qWait(2000);
        QCOMPARE(::kill(pid_t(program.process.processId()), SIGTERM), 0);
        QVERIFY2(program.process.waitForFinished(60000), "the program did not end on the signal");
        const QString errors = QString::fromLocal8Bit(program.process.readAllStandardError());
        QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.process.exitCode() == 0, qPrintable(errors));
        QVERIFY2(errors.contains(QLatin1String("databases.qmrx")), qPrintable(errors));
        QVERIFY2(!errors.contains(QLatin1String("Sanitizer")), qPrintable(errors));
    }

    // The signal comes while the script executor's success box is open (here, in this process): the box
    // returns, the run ends, and the windows are freed with the main window; nothing is asked.
    void scriptExecutorSuccessBox() {
        const auto home = qm::test::makeTempDir();
        qm::core::home::setHome(home->path());
        qm::test::TestDb db;
        db.detach();
        qm::app::registerProgramWindows();
        auto main = std::make_unique<qm::shell::TfrmPrincipal>(1046);
        main->show();
        auto* executor = new qm::sqltools::TfrmScriptExecute;
        main->OpenChildWindow(executor, QStringLiteral("Executor de Script"), 13, 0);
        executor->openWithTarget(QStringLiteral("CREATE TABLE DONE (X INT);"),
                                 {db.path(), {}, QStringLiteral("SYSDBA"), {}, {}, {}});
        qm::core::installTerminationHandler(qApp);
        QString boxText;
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                box && boxText.isEmpty()) {
                boxText = box->text();
                qm::test::saveScreenshot(box, QStringLiteral("scriptexecutor-success-box"));
                std::raise(SIGTERM);
            }
        });
        poll.start();
        executor->SpTBXItem1->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!executor->isRunning() && !boxText.isEmpty(), 60000);
        poll.stop();
        QCOMPARE(boxText, QStringLiteral("Script executado com sucesso!"));
        QVERIFY(qm::core::terminationRequested());

        QStringList asked;
        qm::widgets::Ask::setHandler([&](const qm::widgets::Ask::Request& r) {
            asked << r.text;
            return qm::widgets::Ask::Answer{};
        });
        main->closeForTermination();
        main.reset();
        qm::widgets::Ask::setHandler({});
        QCOMPARE(asked, QStringList{});
        QVERIFY(QFile::exists(qm::core::home::databasesPath()));
        QCOMPARE(qm::test::queryRows(db.path(), QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM "
                                                               "RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0")),
                 QStringList{QStringLiteral("DONE")});
    }
};

QTEST_MAIN(TestProgramSignals)
#include "tst_programsignals.moc"
