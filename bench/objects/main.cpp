// Times the generators and domains windows filling with the generators and domains of a database
// (2,000 and 500 by default, all but one): from making the window to the rows with their values drawn,
// then the last one added to the full window (the explorer's double-click, which for generators reads
// the listed values again).
// isql-fb on the same data: SHOW GENERATORS (names and current values) and SHOW DOMAIN of each domain,
// output to /dev/null.
//
//   bench_objects [--generators N] [--domains N] [--runs N] [--dir DIR]
//
// The database is built once per size in DIR (default /tmp/qm-bench-objects) and reused.
#include "core/DatabaseConnection.h"
#include "core/TItemKind.h"
#include "fb/Attachment.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "objects/TfrmDomains.h"
#include "objects/TfrmGeradoresWnd.h"
#include "widgets/Ask.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>

namespace {

// Domain i takes entry i % 10, e.g. DOM_00013 uses index 3, "BIGINT NOT NULL".
const QStringList DomainTypes = {"INTEGER",
                                 "VARCHAR(40)",
                                 "NUMERIC(15,2) DEFAULT 0",
                                 "BIGINT NOT NULL",
                                 "CHAR(3) CHARACTER SET ASCII",
                                 "TIMESTAMP",
                                 "BLOB SUB_TYPE 1 SEGMENT SIZE 80",
                                 "DECIMAL(9,3) CHECK (VALUE >= 0)",
                                 "DOUBLE PRECISION",
                                 "BOOLEAN"};

// Pads the number to five digits with zeros, e.g. name("GEN", 42) gives "GEN_00042"; numbers of
// six digits or more come out longer.
QString name(const char* prefix, int i) {
    return QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(i, 5, 10, QChar(u'0'));
}

// Does nothing if the file already exists. Otherwise it builds into path.tmp and renames it only
// at the end, so a build that stops part-way leaves nothing at path, and the next run builds again
// after removing the stale .tmp.
void build(const QString& path, int generators, int domains) {
    if (QFile::exists(path))
        return;
    std::fprintf(stderr, "building %s...\n", qPrintable(path));
    fb::CreateParams create;
    create.connect.database = path + QStringLiteral(".tmp");
    create.connect.user = QStringLiteral("SYSDBA");
    create.defaultCharset = QStringLiteral("UTF8");
    QFile::remove(create.connect.database);
    fb::Attachment db = fb::Attachment::create(create);
    QStringList sql;
    for (int i = 0; i < generators; ++i)
        sql << QStringLiteral("CREATE SEQUENCE %1").arg(name("GEN", i))
            << QStringLiteral("SET GENERATOR %1 TO %2").arg(name("GEN", i)).arg(qint64(i) * 3000000007LL);
    for (int i = 0; i < domains; ++i)
        sql << QStringLiteral("CREATE DOMAIN %1 AS %2")
                   .arg(name("DOM", i), DomainTypes[i % DomainTypes.size()]);
    // Runs the statements in transactions of 500. The default 2,000 generators give 4,000
    // statements, plus 500 domains, 4,500 in all, so there are nine commits.
    for (qsizetype i = 0; i < sql.size(); i += 500) {
        fb::Transaction tr(db);
        // std::min bounds the last batch, which may hold fewer than 500.
        for (qsizetype k = i; k < std::min(sql.size(), i + 500); ++k)
            tr.executeImmediate(sql[k]);
        tr.commit();
    }
    // Detaches so the file is closed before it is renamed.
    db.detach();
    QFile::rename(create.connect.database, path);
}

// Returns the seconds from starting isql-fb to its exit, so process start and attach are included.
double isqlSeconds(const QString& path, const QString& script) {
    QProcess isql;
    isql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                           QStringLiteral("-q"), QStringLiteral("-i"), script, path});
    isql.waitForFinished(-1);
    return t.nsecsElapsed() / 1e9;
}

// Ends every line with ";\n", e.g. {"SHOW GENERATORS"} is written as "SHOW GENERATORS;\n". It
// returns the file name so the result can initialise a const.
QString writeScript(const QString& file, const QStringList& lines) {
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write((lines.join(QStringLiteral(";\n")) + QStringLiteral(";\n")).toUtf8());
    return file;
}

// Gives 0 for an empty list; with an even count it returns the upper middle value.
double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// One entry per run, in seconds: fill is window creation to the filled rows drawn, and addOne is
// the single addition after that.
struct Timing {
    QList<double> fill, addOne;
};

// Makes the window on a fresh connection, fills it and adds one more object.
template <class Window, class Fill, class Add>
void timeWindow(const QString& path, Timing& timing, const Fill& fill, const Add& add) {
    // Each call opens its own connection, so no run reuses the state left by a previous window.
    auto connection = std::make_shared<qm::core::DatabaseConnection>(
        qm::core::ConnectionValues{path, {}, QStringLiteral("SYSDBA"), {}, {}, {}});
    connection->connect();
    qm::core::TItemKind r;
    r.DatabaseName = path;
    r.ConnectionName = QStringLiteral("bench");
    r.Database = connection;
    {
        QElapsedTimer t;
        t.start();
        // The timer starts before construction, so making the window counts in the fill time.
        Window w(r);
        w.resize(900, 600);
        w.show();
        fill(w);
        QApplication::processEvents(); // the rows are drawn
        timing.fill << t.nsecsElapsed() / 1e9;
        // Restarted so the single addition is timed apart from the fill.
        t.restart();
        add(w);
        QApplication::processEvents();
        timing.addOne << t.nsecsElapsed() / 1e9;
    }
    connection->disconnect();
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, so the windows are shown and drawn without a display.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    int generators = 2000;
    int domains = 500;
    int runs = 5;
    QString dir = QStringLiteral("/tmp/qm-bench-objects");
    const QStringList args = app.arguments();
    // Reads flag and value pairs. Unknown arguments are skipped, and a flag in last place, with no
    // value after it, is ignored.
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--generators"))
            generators = args[i + 1].toInt();
        else if (args[i] == QStringLiteral("--domains"))
            domains = args[i + 1].toInt();
        else if (args[i] == QStringLiteral("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QStringLiteral("--dir"))
            dir = args[i + 1];
    }
    QDir().mkpath(dir);
    // Both counts go into the file name, e.g. objects-2000-500.fdb, so each size keeps and reuses
    // its own database.
    const QString path = dir + QStringLiteral("/objects-%1-%2.fdb").arg(generators).arg(domains);
    try {
        build(path, generators, domains);
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    QStringList generatorNames;
    QStringList domainNames;
    QStringList showDomains;
    // The names are rebuilt with the same name() that build used, so they match the objects in the
    // file.
    for (int i = 0; i < generators; ++i)
        generatorNames << name("GEN", i);
    for (int i = 0; i < domains; ++i) {
        domainNames << name("DOM", i);
        showDomains << QStringLiteral("SHOW DOMAIN ") + name("DOM", i);
    }
    const QString showGenerators = writeScript(dir + QStringLiteral("/generators.sql"), {"SHOW GENERATORS"});
    const QString showDomain = writeScript(dir + QStringLiteral("/domains.sql"), showDomains);
    // Any question the windows ask is printed and given a default Answer, so no dialog waits for
    // input.
    qm::widgets::Ask::setHandler([](const qm::widgets::Ask::Request& r) {
        std::fprintf(stderr, "asked: %s\n", qPrintable(r.text));
        return qm::widgets::Ask::Answer{};
    });

    Timing gen;
    Timing dom;
    QList<double> isqlGenerators;
    QList<double> isqlDomains;
    // Each program alone on the file in turn (an embedded engine in another process cannot share it).
    for (int run = 0; run < runs; ++run) {
        isqlGenerators << isqlSeconds(path, showGenerators);
        isqlDomains << isqlSeconds(path, showDomain);
        timeWindow<qm::objects::TfrmGeradoresWnd>(
            path, gen, [&](auto& w) { w.AddGenerators(generatorNames.mid(0, generators - 1)); },
            [&](auto& w) { w.AddGenerator(generatorNames.last()); });
        timeWindow<qm::objects::TfrmDomains>(
            path, dom, [&](auto& w) { w.AddDomains(domainNames.mid(0, domains - 1)); },
            [&](auto& w) { w.AddDomain(domainNames.last()); });
    }
    std::printf("generators %d, domains %d, median of %d runs\n", generators, domains, runs);
    std::printf("generators window filled: %.3f s; isql-fb SHOW GENERATORS: %.3f s; ratio %.2f\n",
                median(gen.fill), median(isqlGenerators), median(gen.fill) / median(isqlGenerators));
    std::printf("  one more generator added to the full window (values read again): %.3f s\n",
                median(gen.addOne));
    std::printf("domains window filled: %.3f s; isql-fb SHOW DOMAIN of each: %.3f s; ratio %.2f\n",
                median(dom.fill), median(isqlDomains), median(dom.fill) / median(isqlDomains));
    std::printf("  one more domain added to the full window: %.3f s\n", median(dom.addOne));
    return 0;
}
