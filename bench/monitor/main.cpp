// Times one monitoring refresh (MonitorSnapshot::read: header, attachments, transactions, statements
// with their statistics) on a busy database, against isql-fb reading the same MON$ tables to
// /dev/null (its start and attach included, so the ratio is an upper bound of our share).
//
//     bench_monitor SERVER:PATH [ATTACHMENTS=200] [STATEMENTS_EACH=5] [RUNS=7]
//
// Makes the database (it must not exist), opens the attachments, each with an open transaction and
// its statements prepared, and drops the database at the end. Credentials: ISC_USER / ISC_PASSWORD.
#include "fb/Error.h"
#include "fb/Statement.h"
#include "monitor/MonitorSnapshot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// One attachment kept busy while snapshots are taken, with an open transaction and statements that
// have been prepared and executed on it. Members are destroyed in reverse order, so the statements
// go first, then the transaction they were made on, then the attachment.
struct Busy {
    fb::Attachment attachment;
    std::unique_ptr<fb::Transaction> transaction;
    std::vector<std::unique_ptr<fb::Statement>> statements;
};

// Takes the vector by value and sorts the copy; with an even count it returns the upper middle
// value, e.g. four runs give index 2. It needs at least one value, which runs clamped to 1
// ensures.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Times isql-fb from process start to exit, in milliseconds, so its start and attach are counted.
double isqlMs(const fb::ConnectParams& p) {
    QTemporaryFile script;
    script.open();
    script.write(
        "SELECT * FROM MON$DATABASE; SELECT * FROM MON$ATTACHMENTS; SELECT * FROM MON$TRANSACTIONS;\n"
        "SELECT * FROM MON$STATEMENTS; SELECT * FROM MON$IO_STATS; SELECT * FROM MON$RECORD_STATS;\n"
        "SELECT * FROM MON$MEMORY_USAGE;\n");
    // Flushes the buffered script to the file before isql-fb opens it by name.
    script.flush();
    QProcess isql;
    isql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    isql.start(QStringLiteral("isql-fb"),
               {"-q", "-user", p.user, "-password", p.password, p.database, "-i", script.fileName()});
    // A timeout of -1 waits for as long as isql-fb runs.
    isql.waitForFinished(-1);
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_monitor SERVER:PATH [ATTACHMENTS] [STATEMENTS_EACH] [RUNS]\n");
        return 2;
    }
    // toInt gives 0 for text that is not a number, and 0 attachments leaves busy empty.
    const int attachments = args.value(2, "200").toInt();
    const int each = args.value(3, "5").toInt();
    // Clamped to at least one run so median always has a value.
    const int runs = std::max(1, args.value(4, "7").toInt());
    fb::ConnectParams p;
    p.database = args[1];
    p.user = qEnvironmentVariable("ISC_USER", "SYSDBA");
    p.password = qEnvironmentVariable("ISC_PASSWORD");
    try {
        fb::CreateParams create;
        create.connect = p;
        // This attachment creates the database and also reads every snapshot; the busy attachments
        // join the database it made.
        fb::Attachment reader = fb::Attachment::create(create);
        std::vector<Busy> busy(static_cast<size_t>(attachments));
        for (Busy& b : busy) {
            b.attachment = fb::Attachment::attach(p);
            b.transaction = std::make_unique<fb::Transaction>(b.attachment);
            for (int i = 0; i < each; ++i) {
                b.statements.push_back(std::make_unique<fb::Statement>(*b.transaction));
                // The number makes each statement text differ, e.g. i = 2 gives "SELECT 2 AS N,
                // RDB$RELATION_NAME FROM RDB$RELATIONS".
                b.statements.back()->prepare(
                    QStringLiteral("SELECT %1 AS N, RDB$RELATION_NAME FROM RDB$RELATIONS").arg(i));
                b.statements.back()->execute();
            }
        }
        std::vector<double> ours, isql;
        size_t rows = 0, statements = 0;
        // Each run times our read and then one isql-fb run, so both see the same load.
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            const qm::monitor::MonitorSnapshot s = qm::monitor::MonitorSnapshot::read(reader);
            ours.push_back(double(t.nsecsElapsed()) / 1e6);
            // Overwritten on every run, so the counts printed are those of the last snapshot.
            rows = s.attachments.rows.size();
            statements = s.statements.rows.size();
            isql.push_back(isqlMs(p));
        }
        std::vector<double> bare;
        // A second series with the statements part turned off shows how much of the read time the
        // statements take.
        qm::monitor::SnapshotOptions noStatements;
        noStatements.statements = false;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            qm::monitor::MonitorSnapshot::read(reader, noStatements);
            bare.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("attachments %zu, statements %zu, runs %d\n", rows, statements, runs);
        std::printf("without statements median %.1f ms\n", median(bare));
        std::printf("MonitorSnapshot::read median %.1f ms\n", median(ours));
        std::printf("isql-fb (same MON$ tables, start included) median %.1f ms\n", median(isql));
        std::printf("ratio %.2f\n", median(ours) / median(isql));
        // The busy statements, transactions and attachments are closed before the drop, leaving
        // the reader as this process's only attachment; if an fb::Error is thrown earlier, the
        // drop is skipped.
        busy.clear();
        reader.drop();
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
