// The privilege matrix against real databases: what it shows equals what RDB$USER_PRIVILEGES holds, and
// each operation leaves in the database what it says, embedded and through the local server.
#include "GrantFixture.h"

#include "fb/Error.h"
#include "objects/GrantBatch.h"
#include "objects/GrantMatrix.h"
#include "objects/GrantReader.h"
#include "objects/UserAdmin.h"

#include <QtTest>
#include <map>

using namespace qm;
using namespace qm::objects;
namespace grants = qm::test::grants;

// Tests GrantReader, GrantMatrix, runGrantBatch and UserAdmin against newly created Firebird
// databases. Each data row reads either the file embedded or the same path through the server
// named by the environment, and remote rows are skipped when no server is set. Data flows from a
// reader over a transaction into a GrantMatrix, whose plans yield lists of statements;
// runGrantBatch runs them in that same transaction; the matrix is refilled from a new reader; and
// a separate connection then reads what was committed. The two declarations let GranteeKind and
// GrantAction values be held in QTest data columns.
Q_DECLARE_METATYPE(GranteeKind)
Q_DECLARE_METATYPE(GrantAction)

namespace {

// The cells of a matrix that hold something: "OBJECT:letter:option", sorted (the oracle's form).
QStringList cells(const std::vector<GrantRow>& rows) {
    // Each granted cell gives one entry, and subtracting one turns the two granted states into the
    // oracle's 0 (no option) and 1 (with option). A row with SELECT held with the option on
    // CLIENTES gives "CLIENTES:S:1".
    QStringList list;
    for (const GrantRow& row : rows)
        for (Privilege p : AllPrivileges)
            if (row.value(p) != NotGranted)
                list << row.object + u':' + QLatin1Char(privilegeLetter(p)) + u':' +
                            QString::number(row.value(p) - 1);
    // Sorting makes the result independent of row and privilege order, so QCOMPARE can match it
    // against the oracle's sorted lists.
    list.sort();
    return list;
}

// Reduces the rows to "OBJECT:group" pairs in reader order, so the list of objects and their
// groups can be compared with the schema's expected list without looking at privileges.
QStringList objectsOf(const std::vector<GrantRow>& rows) {
    QStringList list;
    for (const GrantRow& row : rows)
        list << row.object + u':' + QString::number(int(row.group));
    return list;
}

// The oracle: whole-object privileges per grantee straight from RDB$USER_PRIVILEGES, one per object and
// privilege, with the grant option when any grantor gave it.
std::map<QString, QStringList> oracle(const fb::ConnectParams& params) {
    // The outer key is "grantee|user type", and the inner key is "object:privilege letter" mapped
    // to the best option seen. Column-level grants are excluded by the RDB$FIELD_NAME test, so
    // only whole-object cells are counted.
    std::map<QString, std::map<QString, int>> best;
    const QStringList list = grants::rows(
        params,
        QStringLiteral("SELECT RDB$USER, RDB$USER_TYPE, RDB$RELATION_NAME, RDB$PRIVILEGE, "
                       "COALESCE(RDB$GRANT_OPTION, 0) FROM RDB$USER_PRIVILEGES "
                       "WHERE RDB$FIELD_NAME IS NULL AND RDB$PRIVILEGE IN ('S','I','U','D','R','X')"));
    for (const QString& line : list) {
        // grants::rows returns each result row as one string with its columns joined by '|', so
        // the column indices follow the SELECT list.
        const QStringList c = line.split(u'|');
        // try_emplace inserts 0 only on the first sight of a cell. Later grantors of the same
        // privilege reuse that entry, so duplicates collapse into one cell.
        int& option = best[c[0] + u'|' + c[1]].try_emplace(c[2] + u':' + c[3], 0).first->second;
        // Any positive option from any grantor makes the cell 1. If one grantor gave SELECT
        // plainly (0) and another with option (1), the cell ends as 1 whatever the row order.
        option = std::max(option, c[4].toInt() > 0 ? 1 : 0);
    }
    std::map<QString, QStringList> out;
    for (const auto& [grantee, privileges] : best) {
        QStringList& l = out[grantee];
        for (const auto& [cell, option] : privileges)
            l << cell + u':' + QString::number(option);
        // Sorted in the same way as cells(), so a grantee's list compares directly with the matrix
        // read for it.
        l.sort();
    }
    return out;
}

} // namespace

// initTestCase builds the shared fixture once, and only matrixEqualsPrivileges reads it. The other
// tests create and fill their own database files, so one test's grants never reach another's.
class TestGrantMatrix : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDb> m_db;
    fb::ConnectParams m_params; // where the tests read: the file embedded, or through the server

    // The fixture of the matrix tests, made once.
    void makeFixture() {
        // Held in a unique_ptr so that its construction can wait until initTestCase, and so the
        // file lives as long as the test object.
        m_db = std::make_unique<test::TestDb>(QStringLiteral("grants.fdb"));
        m_db->exec(grants::schema());
        m_db->exec(grants::grants());
        // The grants in bossGrants are executed as QMBOSS, so the rows they write carry that
        // grantor instead of the fixture's own user.
        fb::ConnectParams boss = m_db->params();
        boss.user = QStringLiteral("QMBOSS");
        m_db->detach();
        grants::exec(boss, grants::bossGrants());
    }
    // The embedded mode returns the fixture's own parameters. Any other mode points the fixture's
    // path at the server from the environment.
    fb::ConnectParams readParams(const QString& mode) {
        if (mode == QStringLiteral("embedded"))
            return m_db->params();
        const auto server = test::TestServer::fromEnvironment();
        return grants::serverTarget(m_db->path(), server).connectParams();
    }
    // True only for the remote mode when no server is configured, so the embedded rows always run.
    static bool skipRemote(const QString& mode) {
        return mode == QStringLiteral("remote") && !test::TestServer::fromEnvironment().available();
    }

private slots:
    void initTestCase() { makeFixture(); }

    // Shared by the _data functions of the tests that run once per mode.
    void modes_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("embedded") << "embedded";
        QTest::newRow("remote") << "remote";
    }

    // Every grantee of every kind but the users (whose list is the server's): its matrix equals the
    // oracle, and a few grantees equal what the fixture wrote.
    void matrixEqualsPrivileges_data() { modes_data(); }
    void matrixEqualsPrivileges() {
        QFETCH(QString, mode);
        if (skipRemote(mode))
            QSKIP("QM_TEST_SERVER is not set");
        const fb::ConnectParams params = readParams(mode);
        const std::map<QString, QStringList> expected = oracle(params);
        fb::Attachment attachment = fb::Attachment::attach(params);
        fb::Transaction tr(attachment);
        GrantReader reader(tr);
        QCOMPARE(objectsOf(reader.objects()), grants::schemaObjects());
        QMap<QString, QStringList> names;
        // Kind 0 is left out, so the users, whose list comes from the server, are not compared
        // here.
        for (int k = 1; k < GranteeKindCount; ++k)
            names[QString::number(k)] = reader.granteeNames(GranteeKind(k));
        QCOMPARE(names["1"], (QStringList{"JOE", "RDB$ADMIN", "VENDAS"}));
        QCOMPARE(names["2"], QStringList{"V_CLI"});
        QCOMPARE(names["3"], QStringList{"TR_CLI"});
        QCOMPARE(names["4"], QStringList{"CALC"});
        QCOMPARE(names["5"], QStringList{"F_DOBRO"});
        QCOMPARE(names["6"], QStringList{"PK_UTIL"});
        // The total must equal the names listed above (3 + 1 + 1 + 1 + 1 + 1 = 8). This also
        // proves that no kind past the sixth lists any grantee.
        int compared = 0;
        for (int k = 1; k < GranteeKindCount; ++k)
            for (const QString& name : names[QString::number(k)]) {
                const auto kind = GranteeKind(k);
                // The key has the oracle's "name|user type" form. A grantee with no whole-object
                // rows is absent from the oracle, so an empty matrix is expected for it.
                const QString key = name + u'|' + QString::number(granteeUserType(kind));
                const auto it = expected.find(key);
                QCOMPARE(cells(reader.matrix(kind, name)), it == expected.end() ? QStringList() : it->second);
                ++compared;
            }
        QCOMPARE(compared, 8);
        // Written out, for the grantees whose rows are easiest to get wrong.
        QCOMPARE(cells(reader.matrix(GranteeKind::User, "JOE")),
                 (QStringList{"CLIENTES:I:0", "CLIENTES:S:1", "F_DOBRO:X:1", "PK_UTIL:X:0", "Pedidos:S:1"}));
        QCOMPARE(cells(reader.matrix(GranteeKind::Role, "JOE")), QStringList{"V_CLI:S:0"});
        QCOMPARE(cells(reader.matrix(GranteeKind::Package, "PK_UTIL")),
                 (QStringList{"CALC:X:0", "ORDER:U:0"}));
        QCOMPARE(cells(reader.matrix(GranteeKind::Role, "VENDAS")), (QStringList{"CALC:X:0", "ORDER:D:1"}));
        // at() requires the oracle to hold a user JOE, which ties the written-out list to the
        // system table as well as to the reader.
        const QStringList joe = expected.at(QStringLiteral("JOE|8"));
        QCOMPARE(joe, cells(reader.matrix(GranteeKind::User, "JOE")));
        // Committed and detached explicitly, so the read-only transaction ends before its
        // attachment.
        tr.commit();
        attachment.detach();
    }

    // The statements of "Permitir Tudo para Todos" on a table and a procedure, in their order.
    void allStatementsOrder() {
        GrantMatrix matrix;
        // Both rows are default-constructed; only the second is given a group, and the expected
        // statements show that the first is treated as a table.
        std::vector<GrantRow> rows(2);
        rows[0].object = QStringLiteral("CLIENTES");
        rows[1].object = QStringLiteral("CALC");
        rows[1].group = ObjectGroup::Procedure;
        matrix.setGrantee(GranteeKind::User, QStringLiteral("JOE"), rows);
        QCOMPARE(
            matrix.allPlan(GrantAction::Grant).statements,
            (QStringList{"GRANT SELECT ON CLIENTES TO USER JOE;", "GRANT INSERT ON CLIENTES TO USER JOE;",
                         "GRANT UPDATE ON CLIENTES TO USER JOE;", "GRANT DELETE ON CLIENTES TO USER JOE;",
                         "GRANT REFERENCES ON CLIENTES TO USER JOE;",
                         "GRANT EXECUTE ON PROCEDURE CALC TO USER JOE;"}));
        // EXECUTE does not apply to a table row and SELECT does not apply to a procedure row, so
        // both toggles plan nothing.
        QCOMPARE(matrix.togglePlan(0, Privilege::Execute).statements, QStringList());
        QCOMPARE(matrix.togglePlan(1, Privilege::Select).statements, QStringList());
        QCOMPARE(matrix.togglePlan(1, Privilege::Execute).statements.value(0),
                 QStringLiteral("GRANT EXECUTE ON PROCEDURE CALC TO USER JOE;"));
        // After the filter only CALC is visible, so the row count drops from 2 to 1 and
        // whole-matrix plans cover that row alone.
        matrix.setGroupFilter(ObjectGroup::Procedure);
        QCOMPARE(matrix.rowCount(), 1);
        // A revoke is planned for a row that was never given a privilege value.
        QCOMPARE(matrix.allPlan(GrantAction::Revoke).statements,
                 QStringList{"REVOKE EXECUTE ON PROCEDURE CALC FROM USER JOE;"});
        // SELECT has no cell on a procedure, and no table remains visible, so the column plan is
        // empty.
        QCOMPARE(matrix.columnPlan(Privilege::Select, GrantAction::Grant).statements, QStringList());
    }

    // Each operation, run and committed, leaves in RDB$USER_PRIVILEGES what it says; the matrix read
    // back in the same transaction shows the same.
    void operations_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("before"); // grants to role R before the operation
        QTest::addColumn<QString>("operation");  // toggle, column, row, all
        QTest::addColumn<QString>("object");     // the row of toggle and row
        QTest::addColumn<int>("privilege");      // the column of toggle and column
        QTest::addColumn<GrantAction>("action");
        QTest::addColumn<int>("filter"); // 0: every row
        QTest::addColumn<QStringList>("after");
        // Unused fields still get a value in each row: object is empty for column and all, and
        // privilege is ignored by row and all.
        const QStringList none;
        const QStringList everything = {"GRANT ALL ON A TO R",
                                        "GRANT ALL ON B TO R",
                                        "GRANT ALL ON V TO R",
                                        "GRANT EXECUTE ON PROCEDURE P TO R",
                                        "GRANT EXECUTE ON FUNCTION F TO R",
                                        "GRANT EXECUTE ON PACKAGE K TO R"};
        // Privileges travel as int in the data table, and operations() casts them back.
        const int S = int(Privilege::Select), I = int(Privilege::Insert), X = int(Privilege::Execute);
        for (const char* mode : {"embedded", "remote"}) {
            // Prefixes each row name with the mode and fills the mode column, so every case below
            // runs once embedded and once remote.
            auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s %s", mode, name) << QString(mode);
            };
            row("toggle grants") << none << "toggle"
                                 << "A" << S << GrantAction::Grant << 0 << QStringList{"A:S:0"};
            // Toggling a cell held with the grant option removes the privilege entirely, while
            // INSERT on the same table is untouched.
            row("toggle revokes the grant option")
                << QStringList{"GRANT SELECT ON A TO R WITH GRANT OPTION", "GRANT INSERT ON A TO R"}
                << "toggle"
                << "A" << S << GrantAction::Grant << 0 << QStringList{"A:I:0"};
            row("toggle EXECUTE on a table sends nothing")
                << QStringList{"GRANT SELECT ON A TO R"} << "toggle"
                << "A" << X << GrantAction::Grant << 0 << QStringList{"A:S:0"};
            row("toggle SELECT on a procedure sends nothing")
                << none << "toggle"
                << "P" << S << GrantAction::Grant << 0 << QStringList();
            row("toggle EXECUTE on a package") << none << "toggle"
                                               << "K" << X << GrantAction::Grant << 0 << QStringList{"K:X:0"};
            row("column with grant option")
                << none << "column"
                << "" << S << GrantAction::GrantWithOption << 0 << QStringList{"A:S:1", "B:S:1", "V:S:1"};
            // A column grant without the option leaves A's existing option in place, and gives B
            // and V the plain privilege.
            row("column without option keeps an option held")
                << QStringList{"GRANT SELECT ON A TO R WITH GRANT OPTION"} << "column"
                << "" << S << GrantAction::Grant << 0 << QStringList{"A:S:1", "B:S:0", "V:S:0"};
            // Revoking the EXECUTE column clears P, F and K, and leaves the five table privileges
            // that GRANT ALL gave on A, B and V.
            row("column revoke of EXECUTE")
                << everything << "column"
                << "" << X << GrantAction::Revoke << 0
                << QStringList{"A:D:0", "A:I:0", "A:R:0", "A:S:0", "A:U:0", "B:D:0", "B:I:0", "B:R:0",
                               "B:S:0", "B:U:0", "V:D:0", "V:I:0", "V:R:0", "V:S:0", "V:U:0"};
            // With the View filter only V takes part, so INSERT is granted on V alone.
            row("column on the filtered rows")
                << none << "column"
                << "" << I << GrantAction::Grant << int(ObjectGroup::View) << QStringList{"V:I:0"};
            // A function row has only EXECUTE, so the whole-row grant with option writes just
            // F:X:1.
            row("row of a function") << none << "row"
                                     << "F" << S << GrantAction::GrantWithOption << 0 << QStringList{"F:X:1"};
            row("row of a table with option") << none << "row"
                                              << "B" << S << GrantAction::GrantWithOption << 0
                                              << QStringList{"B:D:1", "B:I:1", "B:R:1", "B:S:1", "B:U:1"};
            // The filter hides A, B, P, F and K, yet their cells stay in the expected list,
            // because rows() returns every row and not only the filtered ones.
            row("row revoke") << everything << "row"
                              << "V" << S << GrantAction::Revoke << int(ObjectGroup::View)
                              << QStringList{"A:D:0", "A:I:0", "A:R:0", "A:S:0", "A:U:0", "B:D:0", "B:I:0",
                                             "B:R:0", "B:S:0", "B:U:0", "F:X:0", "K:X:0", "P:X:0"};
            // Every applicable cell is granted: 3 tables or views times 5 privileges plus 3
            // EXECUTE cells gives 18 entries.
            row("all") << none << "all"
                       << "" << S << GrantAction::Grant << 0
                       << QStringList{"A:D:0", "A:I:0", "A:R:0", "A:S:0", "A:U:0", "B:D:0",
                                      "B:I:0", "B:R:0", "B:S:0", "B:U:0", "F:X:0", "K:X:0",
                                      "P:X:0", "V:D:0", "V:I:0", "V:R:0", "V:S:0", "V:U:0"};
            // The Procedure group holds only P, so F and K stay empty.
            row("all procedures") << none << "all"
                                  << "" << S << GrantAction::GrantWithOption << int(ObjectGroup::Procedure)
                                  << QStringList{"P:X:1"};
            row("revoke all") << everything << "all"
                              << "" << S << GrantAction::Revoke << 0 << QStringList();
        }
    }
    void operations() {
        QFETCH(QString, mode);
        QFETCH(QStringList, before);
        QFETCH(QString, operation);
        QFETCH(QString, object);
        QFETCH(int, privilege);
        QFETCH(GrantAction, action);
        QFETCH(int, filter);
        QFETCH(QStringList, after);
        if (skipRemote(mode))
            QSKIP("QM_TEST_SERVER is not set");
        // Each data row gets a new database, so the state before is exactly what that row's list
        // sets up.
        test::TestDb db(QStringLiteral("ops.fdb"));
        db.exec({"CREATE TABLE A (X INTEGER)", "CREATE TABLE B (X INTEGER)",
                 "CREATE VIEW V AS SELECT X FROM A", "CREATE PROCEDURE P AS BEGIN END",
                 "CREATE FUNCTION F RETURNS INTEGER AS BEGIN RETURN 1; END",
                 "CREATE PACKAGE K AS BEGIN PROCEDURE Q; END",
                 "CREATE PACKAGE BODY K AS BEGIN PROCEDURE Q AS BEGIN END END", "CREATE ROLE R"});
        db.exec(before);
        // Detached before the test attaches with its own parameters, embedded or through the
        // server.
        db.detach();
        const fb::ConnectParams params =
            mode == QStringLiteral("embedded")
                ? db.params()
                : grants::serverTarget(db.path(), test::TestServer::fromEnvironment()).connectParams();
        {
            fb::Attachment attachment = fb::Attachment::attach(params);
            fb::Transaction tr(attachment);
            GrantMatrix matrix;
            matrix.setGrantee(GranteeKind::Role, QStringLiteral("R"),
                              GrantReader(tr).matrix(GranteeKind::Role, QStringLiteral("R")));
            if (filter)
                matrix.setGroupFilter(ObjectGroup(filter));
            const auto p = Privilege(privilege);
            // Stays -1 for the column and all operations, whose object is empty; those plans never
            // use it.
            int at = -1;
            for (int i = 0; i < matrix.rowCount(); ++i)
                if (matrix.rowAt(i).object == object)
                    at = i;
            QStringList statements;
            if (operation == QStringLiteral("toggle"))
                statements = matrix.togglePlan(at, p).statements;
            else if (operation == QStringLiteral("column"))
                statements = matrix.columnPlan(p, action).statements;
            else if (operation == QStringLiteral("row"))
                statements = matrix.rowPlan(at, action).statements;
            else
                statements = matrix.allPlan(action).statements;
            // Runs inside the test's transaction, so the reader created next sees the changes
            // before the commit.
            const GrantBatchResult result = runGrantBatch(tr, statements);
            // The server's first error message is printed only if a statement was refused.
            QVERIFY2(result.refused == 0, qPrintable(result.firstError));
            QCOMPARE(result.executed, statements.size());
            // setPrivileges refills the values of the matrix already set up, keeping its grantee
            // and its filter.
            matrix.setPrivileges(GrantReader(tr).privileges(GranteeKind::Role, QStringLiteral("R")));
            QCOMPARE(cells(matrix.rows()), after);
            tr.commit();
            attachment.detach();
        }
        // The block above has already closed its attachment, so this read through a new connection
        // sees only what the commit wrote.
        QCOMPARE(grants::held(params, QStringLiteral("R"), 13), after);
    }

    // A grant the server refuses in the middle of a bulk operation: the others are applied, the first
    // refusal's message is kept, and what is read back is what the database holds.
    void refusedInTheMiddle_data() { modes_data(); }
    void refusedInTheMiddle() {
        QFETCH(QString, mode);
        if (skipRemote(mode))
            QSKIP("QM_TEST_SERVER is not set");
        test::TestDb db(QStringLiteral("refused.fdb"));
        // Only A_OWN and C_OWN will give the grantor the grant option, so the grant on B_SYS,
        // between them, is the one refused.
        db.exec({"CREATE TABLE A_OWN (X INTEGER)", "CREATE TABLE B_SYS (X INTEGER)",
                 "CREATE TABLE C_OWN (X INTEGER)", "CREATE ROLE R"});
        db.detach();
        const auto server = test::TestServer::fromEnvironment();
        fb::ConnectParams params = db.params();
        std::unique_ptr<grants::ServerUser> user;
        if (mode == QStringLiteral("remote")) {
            // Remote mode creates a throwaway server user with the admin connection. Embedded mode
            // just names QMOWNER, with no server involved.
            const core::ConnectionValues admin = grants::serverTarget(db.path(), server);
            user = std::make_unique<grants::ServerUser>(admin, QStringLiteral("pw"));
            params = admin.connectParams();
            params.user = user->name();
            params.password = QStringLiteral("pw");
        } else {
            params.user = QStringLiteral("QMOWNER");
        }
        const QString grantor = params.user;
        // The database's own connection runs these grants, so the grantor itself does not own the
        // tables.
        db.exec({"GRANT SELECT ON A_OWN TO " + grantor + " WITH GRANT OPTION",
                 "GRANT SELECT ON C_OWN TO " + grantor + " WITH GRANT OPTION"});
        db.detach();
        {
            fb::Attachment attachment = fb::Attachment::attach(params);
            fb::Transaction tr(attachment);
            GrantMatrix matrix;
            matrix.setGrantee(GranteeKind::Role, "R", GrantReader(tr).matrix(GranteeKind::Role, "R"));
            const QStringList statements =
                matrix.columnPlan(Privilege::Select, GrantAction::Grant).statements;
            // One SELECT grant per table, since R holds nothing yet.
            QCOMPARE(statements.size(), 3);
            const GrantBatchResult result = runGrantBatch(tr, statements);
            // The batch continues after the refusal, so the grants on A_OWN and C_OWN are still
            // executed.
            QCOMPARE(result.executed, 2);
            QCOMPARE(result.refused, 1);
            QVERIFY2(result.firstError.contains("B_SYS"), qPrintable(result.firstError));
            matrix.setPrivileges(GrantReader(tr).privileges(GranteeKind::Role, "R"));
            QCOMPARE(cells(matrix.rows()), (QStringList{"A_OWN:S:0", "C_OWN:S:0"}));
            tr.commit();
            attachment.detach();
        }
        // Read through db.params() even in remote mode, so the committed result is checked through
        // the embedded file.
        QCOMPARE(grants::held(db.params(), "R", 13), (QStringList{"A_OWN:S:0", "C_OWN:S:0"}));
    }

    // Firebird 3 stops with an internal error when a table with column privileges gets a privilege of a
    // package: such grants are withheld and named, the others go through, revokes are never withheld.
    void packageColumnGuard() {
        test::TestDb db(QStringLiteral("guard.fdb"));
        db.exec({"CREATE TABLE A (X INTEGER)", "CREATE TABLE B (X INTEGER)",
                 "CREATE VIEW V AS SELECT X FROM B", "CREATE PACKAGE K AS BEGIN PROCEDURE Q; END",
                 "CREATE PACKAGE BODY K AS BEGIN PROCEDURE Q AS BEGIN END END",
                 "GRANT UPDATE (X) ON A TO JOE", "GRANT REFERENCES (X) ON V TO JOE"});
        // Uses the database's own attachment, and runs only embedded.
        fb::Transaction tr(db.attachment());
        GrantMatrix matrix;
        matrix.setGrantee(GranteeKind::Package, "K", GrantReader(tr).matrix(GranteeKind::Package, "K"));
        const GrantPlan plan = matrix.allPlan(GrantAction::Grant);
        // A has column UPDATE and V has column REFERENCES for JOE, so both are withheld for the
        // package. B has no column grants and is kept.
        QCOMPARE(plan.withheld, (QStringList{"A", "V"}));
        // Five privileges on B, plus EXECUTE on the package K itself.
        QCOMPARE(plan.statements.size(), 5 + 1);
        // Revokes cover all three tables or views (3 × 5) plus the EXECUTE cell, because the guard
        // never holds back a revoke.
        QCOMPARE(matrix.allPlan(GrantAction::Revoke).statements.size(), 3 * 5 + 1);
        QCOMPARE(runGrantBatch(tr, plan.statements).refused, 0);
        tr.commit();
        db.detach();
        // The committed result must show B's five privileges and K's EXECUTE, with nothing on A or
        // V.
        QCOMPARE(grants::held(db.params(), "K", 18),
                 (QStringList{"B:D:0", "B:I:0", "B:R:0", "B:S:0", "B:U:0", "K:X:0"}));
        // Another grantee is not concerned.
        matrix.setGrantee(GranteeKind::Role, "K", matrix.rows());
        QVERIFY(matrix.allPlan(GrantAction::Grant).withheld.isEmpty());
    }

    // The users through the server: listed over the ordinary attachment; a user created, his password
    // changed by himself (then he attaches with it), and dropped; his rights read right.
    void usersThroughTheServer() {
        const auto server = test::TestServer::fromEnvironment();
        if (!server.available())
            QSKIP("QM_TEST_SERVER is not set");
        test::TestDb db(QStringLiteral("users.fdb"));
        db.detach();
        const core::ConnectionValues admin = grants::serverTarget(db.path(), server);
        // Each call opens and closes its own attachment as the given user, so every listing shows
        // what that user can see at that moment.
        auto names = [](const core::ConnectionValues& as) {
            fb::Attachment attachment = fb::Attachment::attach(as.connectParams());
            fb::Transaction tr(attachment);
            return GrantReader(tr).granteeNames(GranteeKind::User);
        };
        auto rights = [](const core::ConnectionValues& as) {
            fb::Attachment attachment = fb::Attachment::attach(as.connectParams());
            fb::Transaction tr(attachment);
            return UserAdmin::readRights(tr);
        };
        QVERIFY(names(admin).contains(QStringLiteral("SYSDBA")));
        QVERIFY(rights(admin).administrator);
        // A random hexadecimal suffix of up to 8 digits keeps the name from clashing with a user
        // left over by another run.
        const QString name =
            QStringLiteral("QM_I21_U%1").arg(QRandomGenerator::global()->bounded(1u << 30), 0, 16).toUpper();
        QString error;
        const SecretStatement create = UserAdmin::createUser(name, QStringLiteral("first pw"));
        QVERIFY2(ddl::runAndCommit(admin, create.text, false, &error), qPrintable(error));
        // Drops the user on any exit from the test. Its result is not checked, so running again
        // after the explicit drop at the end does not fail the test.
        const auto cleanup = qScopeGuard([&] { ddl::runAndCommit(admin, UserAdmin::dropUser(name), false); });
        QVERIFY(names(admin).contains(name));
        core::ConnectionValues self = admin;
        self.userName = name;
        self.password = QStringLiteral("first pw");
        // A user who is no administrator sees himself only, and may change only his own password.
        QCOMPARE(names(self), QStringList{name});
        const UserAdmin::Rights own = rights(self);
        QCOMPARE(own.currentUser, name);
        QVERIFY(!own.mayManage());
        QVERIFY(own.mayChangePassword(name));
        QVERIFY(!own.mayChangePassword(QStringLiteral("SYSDBA")));
        // Creating a user is refused to a non-administrator, and the refusal must reach the caller
        // as a message in error.
        QVERIFY(!ddl::runAndCommit(self, UserAdmin::createUser(name + "X", "x").text, false, &error));
        QVERIFY2(!error.isEmpty(), "the refusal has the server's message");
        // The apostrophe in the new password means the statement built from it must quote it for
        // the later attach to succeed.
        const SecretStatement alter = UserAdmin::changePassword(name, QStringLiteral("it's new"));
        QVERIFY2(ddl::runAndCommit(self, alter.text, false, &error), qPrintable(error));
        // Once the password is changed, the old one must be rejected by the server.
        QVERIFY_THROWS_EXCEPTION(fb::Error, fb::Attachment::attach(self.connectParams()));
        self.password = QStringLiteral("it's new");
        fb::Attachment::attach(self.connectParams()).detach();
        // The explicit drop checks its own result; the listing that follows must no longer contain
        // the name.
        QVERIFY2(ddl::runAndCommit(admin, UserAdmin::dropUser(name), false, &error), qPrintable(error));
        QVERIFY(!names(admin).contains(name));
    }
};

// Runs the tests without a GUI application. The .moc include is needed because the Q_OBJECT class
// is defined in this file.
QTEST_GUILESS_MAIN(TestGrantMatrix)
#include "tst_grantmatrix.moc"
