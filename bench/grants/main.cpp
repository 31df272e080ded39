// The grant manager on a database of 10,000 tables, 2,000 procedures and 1,000 views, against isql-fb
// doing the same work on the same file:
//
// - the window opened until the matrix of its first grantee is drawn, and choosing a role until its
//   matrix is drawn; isql-fb runs the matrix's queries (every object, the tables with column
//   privileges, the grantee's privileges), output to /dev/null;
// - "Permitir Tudo para Todos" over the 1,000 views (filter "Visões": five privileges each) until the
//   grid shows the result, then closing the window, which commits; the longest time the window's event
//   loop went without running meanwhile (a freeze a user would feel). isql-fb runs the same GRANT
//   statements in one transaction (SET AUTODDL OFF, COMMIT at the end). Both are undone after each run.
//
//   bench_grants [--tables N] [--procedures N] [--views N] [--runs N] [--dir DIR]
//
// The database is built once per size in DIR (default /tmp/qm-bench-grants) and reused. Medians of the
// runs are printed.
#include "core/DatabaseConnection.h"
#include "core/TItemKind.h"
#include "fb/Attachment.h"
#include "fb/Error.h"
#include "objects/GrantStatements.h"
#include "objects/TfrmGrantManager.h"
#include "support/BenchSupport.h"
#include "widgets/Ask.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qm;
using namespace qm::objects;

namespace {

const QString ReadRole = QStringLiteral("R_LEITURA"); // holds privileges on one object in ten
const QString BulkRole = QStringLiteral("R_GERAL");   // the bulk operation's grantee

QString name(const char* prefix, int i) {
    return QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(i, 5, 10, QChar(u'0'));
}

void build(const QString& path, int tables, int procedures, int views) {
    QStringList sql;
    for (int i = 0; i < tables; ++i)
        sql << QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL, NOME VARCHAR(20))").arg(name("TAB", i));
    for (int i = 0; i < views; ++i)
        sql << QStringLiteral("CREATE VIEW %1 AS SELECT ID, NOME FROM %2")
                   .arg(name("VIS", i), name("TAB", i));
    for (int i = 0; i < procedures; ++i)
        sql << QStringLiteral("CREATE PROCEDURE %1 RETURNS (X INTEGER) AS BEGIN X = 1; SUSPEND; END")
                   .arg(name("PRO", i));
    sql << QStringLiteral("CREATE ROLE %1").arg(ReadRole) << QStringLiteral("CREATE ROLE %1").arg(BulkRole);
    for (int i = 0; i < tables; i += 10)
        sql << QStringLiteral("GRANT SELECT ON %1 TO %2").arg(name("TAB", i), ReadRole);
    for (int i = 0; i < procedures; i += 10)
        sql << QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO %2").arg(name("PRO", i), ReadRole);
    bench::buildDatabase(path, sql);
}

// isql-fb running a script on the database, output to /dev/null; its time in seconds.
double isql(const QString& path, const QString& script, const QByteArray& text) {
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    f.close();
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(script + QStringLiteral(".err"));
    QElapsedTimer t;
    t.start();
    process.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                              QStringLiteral("-q"), QStringLiteral("-i"), script, path});
    process.waitForFinished(-1);
    const double seconds = t.nsecsElapsed() / 1e9;
    if (QFile::exists(script + QStringLiteral(".err")) &&
        QFileInfo(script + QStringLiteral(".err")).size() > 0)
        std::fprintf(stderr, "isql-fb reported errors: see %s.err\n", qPrintable(script));
    return seconds;
}

QByteArray matrixQueries(const QString& role) {
    // The grant manager's own queries, with the grantee as a literal.
    return QStringLiteral(
               "SELECT RDB$RELATION_NAME, IIF(RDB$VIEW_BLR IS NULL, 1, 3) FROM RDB$RELATIONS"
               " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0\n"
               "UNION ALL SELECT RDB$PROCEDURE_NAME, 2 FROM RDB$PROCEDURES"
               " WHERE RDB$PACKAGE_NAME IS NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0\n"
               "UNION ALL SELECT RDB$FUNCTION_NAME, 4 FROM RDB$FUNCTIONS"
               " WHERE RDB$PACKAGE_NAME IS NULL AND COALESCE(RDB$LEGACY_FLAG, 0) = 0"
               " AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0\n"
               "UNION ALL SELECT RDB$PACKAGE_NAME, 5 FROM RDB$PACKAGES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = "
               "0;\n"
               "SELECT DISTINCT RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES WHERE RDB$FIELD_NAME IS NOT "
               "NULL;\n"
               "SELECT RDB$RELATION_NAME, RDB$OBJECT_TYPE, RDB$PRIVILEGE, MAX(COALESCE(RDB$GRANT_OPTION, 0))"
               " FROM RDB$USER_PRIVILEGES WHERE RDB$USER = '%1' AND RDB$USER_TYPE = 13"
               " AND RDB$FIELD_NAME IS NULL AND RDB$OBJECT_TYPE IN (0, 5, 15, 18)"
               " GROUP BY RDB$RELATION_NAME, RDB$OBJECT_TYPE, RDB$PRIVILEGE;\n")
        .arg(role)
        .toUtf8();
}

// Every privilege of every view to the bulk role, or the revokes of them, as one transaction.
QByteArray viewStatements(int views, bool grant) {
    QByteArray text = "SET AUTODDL OFF;\n";
    for (int i = 0; i < views; ++i)
        for (Privilege p : AllPrivileges)
            if (applies(ObjectGroup::View, p))
                text += (grant ? grantStatement(GranteeKind::Role, BulkRole, ObjectGroup::View,
                                                name("VIS", i), p, false)
                               : revokeStatement(GranteeKind::Role, BulkRole, ObjectGroup::View,
                                                 name("VIS", i), p))
                            .toUtf8() +
                        '\n';
    return text + "COMMIT;\n";
}

void chooseGrantee(TfrmGrantManager& w, const QString& grantee) {
    const QList<QListWidgetItem*> items = w.lstView->findItems(grantee, Qt::MatchExactly);
    if (!items.isEmpty())
        w.lstView->setCurrentItem(items.first());
}

bool showing(TfrmGrantManager& w, const QString& grantee) {
    return !w.isBusy() && w.matrix()->grantee() == grantee && w.matrix()->rowCount() > 0;
}

void trigger(TfrmGrantManager& w, const char* action) {
    w.findChild<QAction*>(QLatin1String(action))->trigger();
}

core::TItemKind record(const QString& path, const std::shared_ptr<core::DatabaseConnection>& connection) {
    core::TItemKind r;
    r.Kind = core::kind::Tabelas;
    r.DatabaseName = path;
    r.ConnectionName = QStringLiteral("bench");
    r.UserName = QStringLiteral("SYSDBA");
    r.ServerVersion = QStringLiteral("Firebird_3_0");
    r.Database = connection;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    int tables = 10000, procedures = 2000, views = 1000, runs = 3;
    QString dir = QStringLiteral("/tmp/qm-bench-grants");
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--tables"))
            tables = args[i + 1].toInt();
        else if (args[i] == QStringLiteral("--procedures"))
            procedures = args[i + 1].toInt();
        else if (args[i] == QStringLiteral("--views"))
            views = std::min(args[i + 1].toInt(), tables);
        else if (args[i] == QStringLiteral("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QStringLiteral("--dir"))
            dir = args[i + 1];
    }
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/grants-%1-%2-%3.fdb").arg(tables).arg(procedures).arg(views);
    try {
        build(path, tables, procedures, views);
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    widgets::Ask::setHandler([](const widgets::Ask::Request& r) {
        std::fprintf(stderr, "asked: %s\n", qPrintable(r.text));
        return widgets::Ask::Answer{true, {}};
    });
    auto connection = std::make_shared<core::DatabaseConnection>(
        core::ConnectionValues{path, {}, QStringLiteral("SYSDBA"), {}, {}, {}});

    std::vector<double> isqlMatrix, isqlGrant, opened, matrix, granted, committed, pauses;
    for (int run = 0; run < runs; ++run) {
        // isql-fb alone on the file: an embedded engine in another process cannot share it.
        connection->disconnect();
        isqlMatrix.push_back(isql(path, dir + QStringLiteral("/matrix.sql"), matrixQueries(ReadRole)));
        isqlGrant.push_back(isql(path, dir + QStringLiteral("/grant.sql"), viewStatements(views, true)));
        isql(path, dir + QStringLiteral("/revoke.sql"), viewStatements(views, false));

        QElapsedTimer t;
        {
            TfrmGrantManager w(record(path, connection));
            w.resize(1000, 700);
            t.start();
            w.show();
            bench::runUntil([&] { return !w.isBusy() && w.matrix()->rowCount() > 0; });
            QApplication::processEvents(); // drawn
            opened.push_back(t.nsecsElapsed() / 1e9);

            w.cbGrantsTo->setCurrentIndex(int(GranteeKind::Role));
            bench::runUntil([&] { return !w.isBusy(); });
            t.start();
            chooseGrantee(w, ReadRole);
            bench::runUntil([&] { return showing(w, ReadRole); });
            QApplication::processEvents();
            matrix.push_back(t.nsecsElapsed() / 1e9);

            chooseGrantee(w, BulkRole);
            bench::runUntil([&] { return showing(w, BulkRole); });
            w.spFilterObj->setCurrentIndex(int(ObjectGroup::View));
            QApplication::processEvents();
            t.start();
            trigger(w, "SpTBXItem7"); // "Permitir Tudo para Todos"
            pauses.push_back(double(bench::runUntil([&] { return !w.isBusy(); })));
            QApplication::processEvents();
            granted.push_back(t.nsecsElapsed() / 1e9);
            int held = 0;
            for (int i = 0; i < w.matrix()->rowCount(); ++i)
                held += w.matrix()->rowAt(i).hasPrivilege() ? 1 : 0;
            if (held != views)
                std::fprintf(stderr, "only %d of %d views show privileges\n", held, views);
            t.start();
            w.close(); // commits
            committed.push_back(t.nsecsElapsed() / 1e9);
        }
        {
            // Undone for the next run.
            TfrmGrantManager w(record(path, connection));
            w.show();
            bench::runUntil([&] { return !w.isBusy() && w.matrix()->rowCount() > 0; });
            w.cbGrantsTo->setCurrentIndex(int(GranteeKind::Role));
            bench::runUntil([&] { return !w.isBusy(); });
            chooseGrantee(w, BulkRole);
            bench::runUntil([&] { return showing(w, BulkRole); });
            w.spFilterObj->setCurrentIndex(int(ObjectGroup::View));
            trigger(w, "SpTBXItem5"); // "Revogar Tudo de Todos"
            bench::runUntil([&] { return !w.isBusy(); });
            w.close();
        }
    }
    const double im = bench::median(isqlMatrix), ig = bench::median(isqlGrant), o = bench::median(opened),
                 m = bench::median(matrix), g = bench::median(granted), c = bench::median(committed);
    std::printf("%d tables, %d procedures, %d views; median of %d runs\n", tables, procedures, views, runs);
    std::printf("isql-fb, the matrix queries:           %7.3f s\n", im);
    std::printf("window opened, first matrix drawn:     %7.3f s (ratio %.2f)\n", o, o / im);
    std::printf("role chosen, its matrix drawn:         %7.3f s (ratio %.2f)\n", m, m / im);
    std::printf("isql-fb, %5d GRANTs and the commit:    %7.3f s\n", views * 5, ig);
    std::printf(
        "\"Permitir Tudo para Todos\" on the views: %7.3f s, closing (commit) %.3f s, together %.3f s "
        "(ratio %.2f)\n",
        g, c, g + c, (g + c) / ig);
    std::printf("longest event-loop pause during it:    %7.0f ms\n", bench::median(pauses));
    return 0;
}
