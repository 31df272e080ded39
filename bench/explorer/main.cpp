// Times the explorer: from connect to the filled tree on a large database, against isql-fb running the
// category queries (output to /dev/null), and each keystroke of the filter box on that tree. Each figure
// is the median of --runs runs (default 3).
//
//   bench_explorer [--scale F] [--dir DIR] [--runs N]
//
// The database is built once per scale in DIR (default /tmp/qm-bench-explorer) and reused.
#include "core/ProgramHome.h"
#include "core/RegisteredDatabases.h"
#include "fb/Attachment.h"
#include "fb/Error.h"
#include "shell/ExplorerCategories.h"
#include "shell/TfrmPrincipal.h"
#include "widgets/Ask.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

namespace {

// Counts of objects per kind to create; the defaults are the full-size database, and scaled
// shrinks or grows them together.
struct Sizes {
    int tables = 10000, views = 1000, procedures = 2000, triggers = 5000, indexes = 3000, generators = 2000,
        domains = 500, exceptions = 500, functions = 2000, packages = 500;
    Sizes scaled(double f) const {
        // Each count is multiplied by f, truncated, and kept at least 1. With f = 0.01, tables
        // becomes 100 and domains 5; with f = 0.0001 every count becomes 1. At least one table is
        // needed because schema takes i % n.tables.
        auto s = [f](int n) { return std::max(1, int(n * f)); };
        return {s(tables),     s(views),   s(procedures), s(triggers),  s(indexes),
                s(generators), s(domains), s(exceptions), s(functions), s(packages)};
    }
    // Each package holds a procedure and a function of its own.
    int total() const {
        // With the defaults this is 10000+1000+2000+5000+3000+2000+500+500+2000+1500 = 27500.
        return tables + views + procedures + triggers + indexes + generators + domains + exceptions +
               functions + packages * 3;
    }
};

// Statements are produced in dependency order: tables before the views, triggers and indexes that
// name them, and each package header just before its body.
QStringList schema(const Sizes& n) {
    QStringList sql;
    auto name = [](const char* prefix, int i) {
        // The number is zero-padded to five digits, so 7 gives DOM_00007.
        return QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(i, 5, 10, QChar(u'0'));
    };
    for (int i = 0; i < n.domains; ++i)
        sql << QStringLiteral("CREATE DOMAIN %1 AS VARCHAR(20)").arg(name("DOM", i));
    for (int i = 0; i < n.tables; ++i)
        sql << QStringLiteral("CREATE TABLE %1 (ID INTEGER, NOME VARCHAR(20))").arg(name("TAB", i));
    for (int i = 0; i < n.views; ++i)
        sql << QStringLiteral("CREATE VIEW %1 AS SELECT ID FROM %2")
                   .arg(name("VIE", i), name("TAB", i % n.tables));
    for (int i = 0; i < n.procedures; ++i)
        sql << QStringLiteral("CREATE PROCEDURE %1 AS BEGIN END").arg(name("PRO", i));
    for (int i = 0; i < n.triggers; ++i)
        sql << QStringLiteral("CREATE TRIGGER %1 FOR %2 BEFORE INSERT AS BEGIN END")
                   .arg(name("TRG", i), name("TAB", i % n.tables));
    for (int i = 0; i < n.indexes; ++i)
        sql << QStringLiteral("CREATE INDEX %1 ON %2 (ID)").arg(name("IDX", i), name("TAB", i % n.tables));
    for (int i = 0; i < n.generators; ++i)
        sql << QStringLiteral("CREATE SEQUENCE %1").arg(name("GEN", i));
    for (int i = 0; i < n.exceptions; ++i)
        sql << QStringLiteral("CREATE EXCEPTION %1 'x'").arg(name("EXC", i));
    for (int i = 0; i < n.functions; ++i)
        sql << QStringLiteral("CREATE FUNCTION %1 (X INTEGER) RETURNS INTEGER AS BEGIN RETURN X; END")
                   .arg(name("FUN", i));
    for (int i = 0; i < n.packages; ++i) {
        sql << QStringLiteral("CREATE PACKAGE %1 AS BEGIN PROCEDURE P (X INTEGER); FUNCTION F RETURNS "
                              "INTEGER; END")
                   .arg(name("PKG", i));
        sql << QStringLiteral("CREATE PACKAGE BODY %1 AS BEGIN PROCEDURE P (X INTEGER) AS BEGIN END "
                              "FUNCTION F RETURNS INTEGER AS BEGIN RETURN 1; END END")
                   .arg(name("PKG", i));
    }
    return sql;
}

void build(const QString& path, const Sizes& n) {
    // An existing file is reused as is. main puts the total count in the name, so a different
    // scale gives a different file.
    if (QFile::exists(path))
        return;
    std::fprintf(stderr, "building %s (%d objects)...\n", qPrintable(path), n.total());
    fb::CreateParams create;
    // The database is built under a .tmp name and renamed to path only after every batch commits.
    // An interrupted build therefore leaves nothing at path, and its leftover .tmp is removed on
    // the next attempt.
    create.connect.database = path + QStringLiteral(".tmp");
    create.connect.user = QStringLiteral("SYSDBA");
    QFile::remove(create.connect.database);
    fb::Attachment db = fb::Attachment::create(create);
    const QStringList sql = schema(n);
    // Statements run in transactions of 500. The default 27500 statements take 55 commits.
    for (qsizetype i = 0; i < sql.size(); i += 500) {
        fb::Transaction tr(db);
        for (qsizetype k = i; k < std::min(sql.size(), i + 500); ++k)
            tr.executeImmediate(sql[k]);
        tr.commit();
    }
    db.detach();
    QFile::rename(create.connect.database, path);
}

// v is taken by value, so sorting touches only the copy. An empty list gives 0, and an even count
// averages the middle two: {3, 1, 4, 2} sorts to 1, 2, 3, 4 and gives 2.5.
double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Every category query, ended by ";", is written to categories.sql in dir and run by isql-fb
// against the database. The returned seconds include starting the isql-fb process.
double isqlSeconds(const QString& path, const QString& dir) {
    const QString script = dir + QStringLiteral("/categories.sql");
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    for (const qm::core::ObjectKind& c : qm::core::objectKinds())
        f.write((c.query + QStringLiteral(";\n")).toUtf8());
    f.close();
    QProcess isql;
    isql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                           QStringLiteral("-q"), QStringLiteral("-i"), script, path});
    // There is no timeout; a hung isql-fb stalls the benchmark.
    isql.waitForFinished(-1);
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set before QApplication is built, so the windows can be shown and
    // drawn without a display.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    double scale = 1.0;
    int runs = 3;
    QString dir = QStringLiteral("/tmp/qm-bench-explorer");
    const QStringList args = app.arguments();
    // Options are read as name and value pairs, so an option given as the last argument is
    // ignored, as is any unknown word. "--scale abc" gives 0, which scaled turns into one object
    // of each kind.
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--scale"))
            scale = args[i + 1].toDouble();
        else if (args[i] == QStringLiteral("--dir"))
            dir = args[i + 1];
        else if (args[i] == QStringLiteral("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    QDir().mkpath(dir);
    const Sizes n = Sizes().scaled(scale);
    // With the defaults this is explorer-27500.fdb.
    const QString path = dir + QStringLiteral("/explorer-%1.fdb").arg(n.total());
    try {
        build(path, n);
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }

    // isql first, alone on the file (an embedded engine in another process cannot share it).
    QList<double> isqlRuns;
    for (int i = 0; i < runs; ++i)
        isqlRuns << isqlSeconds(path, dir);
    const double isql = median(isqlRuns);

    qm::core::home::setHome(dir + QStringLiteral("/home"));
    // Every question is answered yes and its text logged to stderr, so no run waits on a dialog.
    qm::widgets::Ask::setHandler([](const qm::widgets::Ask::Request& r) {
        std::fprintf(stderr, "asked: %s\n", qPrintable(r.text));
        return qm::widgets::Ask::Answer{true, {}};
    });
    QList<double> ourRuns;
    int nodes = 0;
    QList<double> keystrokes;
    {
        // The window lives in this block, so it is destroyed before the results are printed.
        qm::shell::TfrmPrincipal main(1033);
        main.Closing = true;
        main.resize(1200, 800);
        main.show();
        auto* node = main.AddDatabaseNode(qm::core::RegisteredDatabases::makeRecord(
            QStringLiteral("big"), path, {}, QStringLiteral("SYSDBA"), QStringLiteral("x"), {}, {}));
        for (int i = 0; i < runs; ++i) {
            // Each run selects the database node and disconnects it first, so every timed connect
            // starts disconnected. The events after the disconnect are processed before the timer
            // starts.
            main.tree()->setCurrentItem(node);
            main.DisconnectDatabase();
            QApplication::processEvents();
            QElapsedTimer t;
            t.start();
            main.ConnectDatabase();
            QApplication::processEvents(); // the tree is drawn
            ourRuns << t.nsecsElapsed() / 1e9;
        }
        // Counts each category node plus its direct children.
        for (int i = 0; i < node->childCount(); ++i)
            nodes += 1 + node->child(i)->childCount();
        auto* filter = main.findChild<QLineEdit*>(QStringLiteral("SpTBXEdit1"));
        // Typing "TAB_001" one letter at a time, then erasing back to empty. Each step is timed in
        // milliseconds up to the repaint.
        for (const QString& text :
             {QStringLiteral("T"), QStringLiteral("TA"), QStringLiteral("TAB"), QStringLiteral("TAB_0"),
              QStringLiteral("TAB_00"), QStringLiteral("TAB_001"), QStringLiteral("TAB_00"),
              QStringLiteral("TAB_0"), QStringLiteral("TAB"), QStringLiteral("")}) {
            QElapsedTimer t;
            t.start();
            filter->setText(text);
            QApplication::processEvents();
            keystrokes << t.nsecsElapsed() / 1e6;
        }
        // Disconnected before the window is destroyed at the end of the block.
        main.tree()->setCurrentItem(node);
        main.DisconnectDatabase();
    }
    const double ours = median(ourRuns);
    // The figure reported is the slowest single keystroke, not a median.
    double worst = 0;
    for (double k : keystrokes)
        worst = std::max(worst, k);
    std::printf("objects %d, nodes %d\n", n.total(), nodes);
    std::printf("categories %d, runs %d (medians)\n", int(qm::core::objectKinds().size()), runs);
    std::printf("isql-fb category queries: %.3f s (", isql);
    for (double r : isqlRuns)
        std::printf(" %.3f", r);
    std::printf(" )\n");
    // max(1, nodes) avoids dividing by zero on an empty tree. For example, 2.0 s over 27,500 nodes
    // prints about 72.73 us per node.
    std::printf("connect to filled tree: %.3f s (ratio %.2f, %.2f us per node) (", ours, ours / isql,
                ours * 1e6 / std::max(1, nodes));
    for (double r : ourRuns)
        std::printf(" %.3f", r);
    std::printf(" )\n");
    std::printf("filter keystrokes: worst %.1f ms (", worst);
    for (double k : keystrokes)
        std::printf(" %.1f", k);
    std::printf(" )\n");
    return 0;
}
