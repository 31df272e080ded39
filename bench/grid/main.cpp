// Times the data grid's dataset on a table of mixed rows: the first screen of rows, loading all rows
// (against isql-fb fetching the same SELECT to /dev/null), peak memory against the raw data size,
// sorting all loaded rows and applying a filter-row value; and the longest pause of the event loop
// while rows load in the background.
//
//     bench_grid DATABASE [TABLE]
//
// The database is bench/fetch's (bench/grid/run.py makes it when missing); embedded engine.
#include "core/GridDataset.h"
#include "core/GridFilterModel.h"
#include "fb/Attachment.h"
#include "fb/Error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>
#include <cstdio>

namespace {

// Peak and current resident memory of this process in MB.
double statusMb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

double isqlSeconds(const QString& database, const QString& sql) {
    QTemporaryFile script;
    script.open();
    script.write((sql + QStringLiteral(";\n")).toUtf8());
    script.flush();
    QProcess isql;
    isql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    isql.start(QStringLiteral("isql-fb"), {"-q", "-user", "SYSDBA", database, "-i", script.fileName()});
    isql.waitForFinished(-1);
    return t.elapsed() / 1000.0;
}

// Runs the event loop until done() holds; returns the longest gap between two 10 ms ticks in ms.
qint64 runUntil(const std::function<bool()>& done) {
    QElapsedTimer gap;
    gap.start();
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, gap.restart()); });
    tick.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return longest;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_grid DATABASE [TABLE]\n");
        return 2;
    }
    const QString database = args.at(1);
    const QString table = args.size() > 2 ? args.at(2) : QStringLiteral("ROWS_1M");
    try {
        // isql-fb first: the embedded engine opens the file for one process at a time.
        const double isql = isqlSeconds(database, QStringLiteral("SELECT * FROM ") + table);

        fb::ConnectParams params;
        params.database = database;
        params.user = QStringLiteral("SYSDBA");
        fb::Attachment attachment = fb::Attachment::attach(params);
        fb::Transaction transaction(attachment);
        transaction.start();
        qm::core::GridDataset dataset;
        dataset.setTransaction(&transaction);
        const double baseMb = statusMb("VmRSS:");

        QElapsedTimer t;
        t.start();
        dataset.openTable(table);
        runUntil([&] { return dataset.rowCount() > 0 || !dataset.fetchError().isEmpty(); });
        const double firstScreen = t.elapsed() / 1000.0;

        t.restart();
        dataset.SetGridMode(false);
        const qint64 pause = runUntil(
            [&] { return (dataset.atEnd() && !dataset.isFetching()) || !dataset.fetchError().isEmpty(); });
        const double allRows = t.elapsed() / 1000.0 + firstScreen;
        if (!dataset.fetchError().isEmpty()) {
            std::fprintf(stderr, "fetch error: %s\n", qPrintable(dataset.fetchError()));
            return 1;
        }
        const double peakMb = statusMb("VmHWM:") - baseMb;

        // Raw data: the bytes of the values as the server sends them (text in UTF-8).
        double rawBytes = 0;
        const int rows = dataset.rowCount();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < dataset.columnCount(); ++c) {
                const fb::Value v = dataset.value(r, c);
                switch (v.kind()) {
                case fb::Value::Kind::Null:
                    break;
                case fb::Value::Kind::Text:
                    rawBytes += v.as<QString>().toUtf8().size();
                    break;
                case fb::Value::Kind::Bytes:
                    rawBytes += v.as<QByteArray>().size();
                    break;
                default:
                    rawBytes += 8;
                }
            }

        const int sortColumn = std::min(3, dataset.columnCount() - 1);
        t.restart();
        dataset.sort(sortColumn, Qt::DescendingOrder);
        const double sortSeconds = t.elapsed() / 1000.0;

        qm::core::GridFilterModel filter;
        filter.setDataset(&dataset);
        t.restart();
        filter.setColumnFilter(sortColumn, QStringLiteral("99"));
        const int shown = filter.rowCount();
        const double filterSeconds = t.elapsed() / 1000.0;

        std::printf("rows: %d\n", rows);
        std::printf("first screen of rows: %.3f s\n", firstScreen);
        std::printf("all rows loaded (\"Último\"): %.3f s; isql-fb: %.3f s; ratio %.2f (goal <= 1.4)\n",
                    allRows, isql, allRows / isql);
        std::printf("longest event-loop pause while loading: %lld ms\n", static_cast<long long>(pause));
        std::printf("peak memory for the rows: %.1f MB; raw data %.1f MB; ratio %.2f (goal <= 3)\n", peakMb,
                    rawBytes / 1048576.0, peakMb / (rawBytes / 1048576.0));
        std::printf("sort by column %d: %.3f s (goal < 1.5)\n", sortColumn, sortSeconds);
        std::printf("filter-row value: %.3f s, %d rows shown (goal < 1.5)\n", filterSeconds, shown);
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
