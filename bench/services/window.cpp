// The restore window under a fast report: a verbose restore of a database of 10,000 tables in the
// window (offscreen) against `gbak -c -v` on the same backup, with the longest time the window's event
// loop went without running while the report streamed in (what a user would feel as a freeze).
//
//   bench_services_window [--objects N] [--dir DIR]
//
// The database and its backup are built once per size in DIR (default /tmp/qm-bench-services).
#include "core/ProgramHome.h"
#include "fb/Attachment.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "services/BackupRestore.h"
#include "services/TfrmRestoreBackup.h"
#include "support/BenchSupport.h"
#include "widgets/Ask.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <cstdio>

namespace {

void build(const QString& path, const QString& backup, int objects) {
    if (QFile::exists(backup))
        return;
    QFile::remove(path);
    fb::CreateParams create;
    create.connect.database = path;
    create.connect.user = QStringLiteral("SYSDBA");
    fb::Attachment a = fb::Attachment::create(create);
    for (int done = 0; done < objects;) {
        fb::Transaction tr(a);
        for (int end = std::min(objects, done + 500); done < end; ++done)
            tr.executeImmediate(
                QStringLiteral("CREATE TABLE TAB_%1 (ID INTEGER NOT NULL, NOME VARCHAR(20))").arg(done));
        tr.commit();
    }
    a.detach();
    qm::services::runBackup({path, backup, {QStringLiteral("SYSDBA"), {}, {}}, 0, false}, {});
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    int objects = 10000;
    QString dir = QStringLiteral("/tmp/qm-bench-services");
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--objects"))
            objects = args[i + 1].toInt();
        else if (args[i] == QStringLiteral("--dir"))
            dir = args[i + 1];
    }
    QDir().mkpath(dir);
    const QString db = dir + QStringLiteral("/objects-%1.fdb").arg(objects);
    const QString backup = dir + QStringLiteral("/objects-%1.fbk").arg(objects);
    try {
        build(db, backup, objects);
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }

    const QString gbakTarget = dir + QStringLiteral("/gbak.fdb");
    QFile::remove(gbakTarget);
    QProcess gbak;
    QElapsedTimer timer;
    timer.start();
    gbak.start(QStringLiteral("gbak"), {QStringLiteral("-c"), QStringLiteral("-v"), QStringLiteral("-user"),
                                        QStringLiteral("SYSDBA"), backup, gbakTarget});
    gbak.waitForFinished(-1);
    const double gbakSeconds = timer.elapsed() / 1000.0;
    const qsizetype gbakLines = (gbak.readAllStandardOutput() + gbak.readAllStandardError()).count('\n');
    QFile::remove(gbakTarget);

    qm::core::home::setHome(dir + QStringLiteral("/home"));
    // Every message is noted: on a successful restore the window shows none.
    QStringList asked;
    qm::widgets::Ask::setHandler([&asked](const qm::widgets::Ask::Request& r) {
        std::fprintf(stderr, "asked: %s\n", qPrintable(r.text));
        asked << r.text;
        return qm::widgets::Ask::Answer{true, {}};
    });
    const QString windowTarget = dir + QStringLiteral("/window.fdb");
    QFile::remove(windowTarget);
    qm::services::TfrmRestoreBackup window({QStringLiteral("SYSDBA"), {}, {}});
    window.show();
    window.edtDBName->setText(windowTarget);
    window.edtBackup->setText(backup);
    window.spTamanhoPg->setCurrentText(QStringLiteral("16384"));

    // The event loop's longest pause while the report streams in.
    timer.restart();
    window.btnStart->click();
    const qint64 longest = bench::runUntil([&] { return !window.isRunning(); });
    const double windowSeconds = timer.elapsed() / 1000.0;
    const int shown = window.mmStatus->blockCount();
    const bool restored = asked.isEmpty() && QFile::exists(windowTarget);
    QFile::remove(windowTarget);
    if (!restored) {
        // The embedded engine ends every attachment ("connection shutdown") when this process receives
        // SIGINT or SIGTERM, a time limit's signal among them: no figure then.
        std::fprintf(stderr, "the window's restore failed after %.2f s: %s\n", windowSeconds,
                     qPrintable(asked.join(QStringLiteral(" / "))));
        return 1;
    }

    std::printf("verbose restore of %d tables (%lld report lines from gbak)\n", objects,
                static_cast<long long>(gbakLines));
    std::printf("gbak -c -v:          %.2f s\n", gbakSeconds);
    std::printf("restore window:      %.2f s, %d lines shown, longest event-loop pause %lld ms\n",
                windowSeconds, shown, static_cast<long long>(longest));
    std::printf("ratio (window / gbak): %.2f\n", windowSeconds / gbakSeconds);
    return 0;
}
