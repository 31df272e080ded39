// Times the indexes window filled with 3,000 indexes (each added as the explorer's double-click adds
// it, then drawn), against isql-fb reading the same rows: the index query and the segments of every
// index, output to /dev/null.
//
//   bench_indexes [--indexes N] [--runs N] [--dir DIR]
//
// Prints the median of the runs of each.
//
// The database (a table per ten indexes, half of them over two fields, one in ten an expression) is built
// once per size in DIR (default /tmp/qm-bench-indexes) and reused.
#include "core/DatabaseConnection.h"
#include "core/TItemKind.h"
#include "fb/Attachment.h"
#include "fb/Error.h"
#include "support/BenchSupport.h"
#include "tables/TfrmIndexes.h"
#include "widgets/Ask.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString indexName(int i) {
    return QStringLiteral("IDX_%1").arg(i, 5, 10, QChar(u'0'));
}

void build(const QString& path, int indexes) {
    QStringList sql;
    for (int t = 0; t < (indexes + 9) / 10; ++t)
        sql << QStringLiteral("CREATE TABLE TAB_%1 (ID INTEGER, NOME VARCHAR(20), CIDADE VARCHAR(20))")
                   .arg(t);
    for (int i = 0; i < indexes; ++i) {
        const QString table = QStringLiteral("TAB_%1").arg(i / 10);
        if (i % 10 == 9)
            sql << QStringLiteral("CREATE INDEX %1 ON %2 COMPUTED BY (UPPER(NOME))").arg(indexName(i), table);
        else
            sql << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                       .arg(indexName(i), table,
                            i % 2 ? QStringLiteral("NOME, ID") : QStringLiteral("CIDADE"));
    }
    bench::buildDatabase(path, sql);
}

double isqlSeconds(const QString& path, const QString& dir) {
    const QString script = dir + QStringLiteral("/indexes.sql");
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    f.write(
        "SELECT I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, I.RDB$UNIQUE_FLAG, I.RDB$INDEX_INACTIVE, "
        "I.RDB$INDEX_TYPE, I.RDB$EXPRESSION_SOURCE, I.RDB$DESCRIPTION, I.RDB$STATISTICS, "
        "RC.RDB$CONSTRAINT_NAME "
        "FROM RDB$INDICES I LEFT JOIN RDB$RELATION_CONSTRAINTS RC ON RC.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
        "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0;\n"
        "SELECT RDB$INDEX_NAME, RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS ORDER BY RDB$INDEX_NAME, "
        "RDB$FIELD_POSITION;\n");
    f.close();
    QProcess isql;
    isql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                           QStringLiteral("-q"), QStringLiteral("-i"), script, path});
    isql.waitForFinished(-1);
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    int indexes = 3000;
    int runs = 3;
    QString dir = QStringLiteral("/tmp/qm-bench-indexes");
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--indexes"))
            indexes = args[i + 1].toInt();
        else if (args[i] == QStringLiteral("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QStringLiteral("--dir"))
            dir = args[i + 1];
    }
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/indexes-%1.fdb").arg(indexes);
    try {
        build(path, indexes);
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    // isql first, alone on the file (an embedded engine in another process cannot share it).
    std::vector<double> isqlRuns;
    for (int i = 0; i < runs; ++i)
        isqlRuns.push_back(isqlSeconds(path, dir));
    const double isql = bench::median(isqlRuns);

    qm::widgets::Ask::setHandler([](const qm::widgets::Ask::Request& r) {
        std::fprintf(stderr, "asked: %s\n", qPrintable(r.text));
        return qm::widgets::Ask::Answer{true, {}};
    });
    auto connection = std::make_shared<qm::core::DatabaseConnection>(
        qm::core::ConnectionValues{path, {}, QStringLiteral("SYSDBA"), {}, {}, {}});
    std::vector<double> ourRuns;
    int rows = 0;
    for (int run = 0; run < runs; ++run) {
        connection->connect();
        qm::core::TItemKind record;
        record.Kind = qm::core::kind::Indices;
        record.DatabaseName = path;
        record.ConnectionName = QStringLiteral("bench");
        record.UserName = QStringLiteral("SYSDBA");
        record.Database = connection;
        qm::tables::TfrmIndexes window(record);
        window.resize(1000, 700);
        window.show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < indexes; ++i)
            window.AddIndex(indexName(i));
        QApplication::processEvents(); // the grid is drawn
        ourRuns.push_back(t.nsecsElapsed() / 1e9);
        rows = window.indexList()->size();
    }
    const double ours = bench::median(ourRuns);
    std::printf("indexes %d, rows %d, median of %d runs\n", indexes, rows, runs);
    std::printf("isql-fb, the same rows: %.3f s\n", isql);
    std::printf("indexes window filled: %.3f s (ratio %.2f, %.1f us per index)\n", ours, ours / isql,
                ours * 1e6 / std::max(1, rows));
    return 0;
}
