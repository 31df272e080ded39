// The logic of the generators, domains, exceptions, roles and UDFs windows, without a screen: the
// scripts their rows make, and what those scripts do to real databases.
#include "ddl/DdlRun.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "objects/DomainDdl.h"
#include "objects/DomainList.h"
#include "objects/ExceptionList.h"
#include "objects/GeneratorList.h"
#include "objects/RoleDdl.h"
#include "objects/UdfDeclaration.h"
#include "objects/UdfList.h"
#include "support/QueryRows.h"
#include "support/TestDb.h"

#include <QRegularExpression>
#include <QtTest>

using namespace qm;
using namespace qm::objects;

namespace {

// Drives the list models and statement builders behind the generators, domains, exceptions, UDFs
// and roles windows with no widget. Rows are added, edited through setData as the grid would edit
// them, posted, and their scripts compared with exact text. Many tests then run those scripts on a
// scratch database from test::TestDb and read the system tables back. Those tests keep one order:
// create objects with db.exec, read definitions in a scoped fb::Transaction, and detach. They then
// run the script through ddl::runAndCommit with the connection values built here from the scratch
// path and SYSDBA, and query again by path.
core::ConnectionValues target(const test::TestDb& db) {
    core::ConnectionValues v;
    v.databasePath = db.path();
    v.userName = QStringLiteral("SYSDBA");
    return v;
}

// "NUMERIC(9,2)", "VARCHAR(30)", "BLOB SUB_TYPE 1" as the windows would choose them.
core::ColumnType parseType(const QString& text) {
    // Group 1 is the name, made of capitals and blanks and matched lazily so that a following
    // (n,m) or SUB_TYPE is left out; groups 2 and 3 are the numbers in parentheses and group 4 is
    // the subtype. An absent group is an empty capture, which toInt turns into 0.
    static const QRegularExpression re(
        QStringLiteral("^([A-Z ]+?)(?:\\((\\d+)(?:,(\\d+))?\\))?(?: SUB_TYPE (\\d+))?$"));
    const QRegularExpressionMatch m = re.match(text);
    const QString name = m.captured(1);
    const int first = m.captured(2).toInt();
    const int second = m.captured(3).toInt();
    // For NUMERIC and DECIMAL the first number is the precision, otherwise the length.
    // NUMERIC(9,2) gives length 0, precision 9, scale 2; VARCHAR(30) gives 30, 0, 0; BLOB SUB_TYPE
    // 1 gives zeros and subtype 1.
    const bool exact = name == QStringLiteral("NUMERIC") || name == QStringLiteral("DECIMAL");
    return core::columnTypeFromName(name, exact ? 0 : first, exact ? first : 0, second,
                                    m.captured(4).toInt());
}

// A value set on a row as the grid sets it.
void edit(QAbstractItemModel& model, int row, int column, const QVariant& value) {
    // On failure QVERIFY returns only from this helper; the failure is recorded, but the calling
    // test carries on.
    QVERIFY(model.setData(model.index(row, column), value));
}

QString one(const QString& database, const QString& sql) {
    const QStringList rows = test::queryRows(database, sql);
    return rows.isEmpty() ? QStringLiteral("<none>") : rows.first();
}

} // namespace

// QtTest runs these slots in declaration order, each _data slot feeding the slot of the same name.
class TestObjectDdl : public QObject {
    Q_OBJECT
private slots:
    void generatorScripts_data();
    void generatorScripts();
    void generatorRows();
    void generatorValuesAndRename();
    void domainStatements();
    void domainTypeChangesAsFirebirdAllows();
    void alterDomainChanges_data();
    void alterDomainChanges();
    void refusedDomainChangesLeaveTheDomain();
    void domainListScripts();
    void exceptionScripts();
    void udfDeclarations_data();
    void udfDeclarations();
    void udfsReadAsDeclared();
    void roleNames_data();
    void roleNames();
};

// The save script of the generators window for the edits of one row: G holds 7 in the database.
void TestObjectDdl::generatorScripts_data() {
    // When newRow is true, newName and newValue are ignored and a blank row is added instead of
    // editing G.
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("newValue");
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<QString>("script");
    QTest::newRow("value only") << "G"
                                << "10" << false << "SET GENERATOR G TO 10;";
    // A rename is a drop of G, a create under the new name and a SET to the old value 7, in that
    // order.
    QTest::newRow("rename keeps the value")
        << "B"
        << "7" << false << "DROP GENERATOR G;\r\nCREATE GENERATOR B;\r\nSET GENERATOR B TO 7;";
    // In the save script an empty value on a new row becomes 0, while rowDdl leaves it empty, as
    // the slot checks.
    QTest::newRow("new row, empty value")
        << ""
        << "" << true << "CREATE GENERATOR NOVO_GERADOR_1;\r\nSET GENERATOR NOVO_GERADOR_1 TO 0;";
    QTest::newRow("BIGINT value") << "G"
                                  << "-9223372036854775808" << false
                                  << "SET GENERATOR G TO -9223372036854775808;";
    // The lower-case name is quoted in CREATE and SET, while the dropped G stays bare.
    QTest::newRow("quoted names") << "low_case"
                                  << "1" << false
                                  << "DROP GENERATOR G;\r\nCREATE GENERATOR \"low_case\";\r\n"
                                     "SET GENERATOR \"low_case\" TO 1;";
    // Even an edit that changes nothing, once posted, leaves a SET in the script.
    QTest::newRow("unchanged") << "G"
                               << "7" << false << "SET GENERATOR G TO 7;";
}

void TestObjectDdl::generatorScripts() {
    QFETCH(QString, newName);
    QFETCH(QString, newValue);
    QFETCH(bool, newRow);
    QFETCH(QString, script);
    GeneratorList list;
    const int existing = list.addExisting(QStringLiteral("G"));
    QVERIFY(list.setData(list.index(existing, GeneratorList::Value), QStringLiteral("7")));
    // markSaved takes G with value 7 as the saved state, so the script starts empty and only the
    // edits below show up in it.
    list.markSaved();
    QCOMPARE(list.script(), QString());
    if (newRow) {
        const int row = list.newRow();
        // post ends the insert; the new row takes the first counted name, NOVO_GERADOR_1.
        list.post();
        QCOMPARE(list.rowDdl(row),
                 QStringLiteral("CREATE GENERATOR NOVO_GERADOR_1;\r\nSET GENERATOR NOVO_GERADOR_1 TO ;"));
    } else {
        // Name is set before Value on the same row, and one post covers both.
        edit(list, existing, GeneratorList::Name, newName);
        edit(list, existing, GeneratorList::Value, newValue);
        list.post();
    }
    QCOMPARE(list.script(), script);
    // Building the script does not clear the pending work.
    QVERIFY(list.hasPendingWork());
}

// New rows are counted; existing generators are found by their exact name; values are BIGINT texts.
void TestObjectDdl::generatorRows() {
    GeneratorList list;
    // newRow returns the index of the row it adds, and new names are counted from 1.
    QCOMPARE(list.row(list.newRow()).name, QStringLiteral("NOVO_GERADOR_1"));
    QCOMPARE(list.addExisting(QStringLiteral("G_UM")), 1);
    // Adding G_UM again returns its row 1 and adds nothing.
    QCOMPARE(list.addExisting(QStringLiteral("G_UM")), 1);
    // A name that begins another listed one is another generator.
    QCOMPARE(list.addExisting(QStringLiteral("G")), 2);
    // The counter counts only new rows, so after two existing generators the second new row is
    // still _2.
    QCOMPARE(list.row(list.newRow()).name, QStringLiteral("NOVO_GERADOR_2"));
    QCOMPARE(list.rowCount(), 4);
    // Cancelling a row being inserted drops it; cancelling an edit brings the values back.
    list.cancel();
    // The row dropped is the second new row, still being inserted; 3 rows remain.
    QCOMPARE(list.rowCount(), 3);
    edit(list, 1, GeneratorList::Name, QStringLiteral("OUTRO"));
    list.cancel();
    QCOMPARE(list.row(1).name, QStringLiteral("G_UM"));
    // tag is back to 0 after the cancel and becomes 2 once the value below is accepted.
    QCOMPARE(list.row(1).tag, 0);
    // Only numbers within BIGINT are values.
    QVERIFY(!list.setData(list.index(1, GeneratorList::Value), QStringLiteral("12a")));
    QVERIFY(!list.setData(list.index(1, GeneratorList::Value), QStringLiteral("9223372036854775808")));
    QVERIFY(list.setData(list.index(1, GeneratorList::Value), QStringLiteral("9223372036854775807")));
    QCOMPARE(list.data(list.index(1, GeneratorList::Value)).toString(),
             QStringLiteral("9223372036854775807"));
    QCOMPARE(list.row(1).tag, 2);
    list.post();
    // allDdl is given a fixed time. Items 3 to 7 of its CRLF-split text are the block for the
    // first new row: a blank, its CREATE, its SET with the value empty, a star rule and a blank.
    QCOMPARE(
        list.allDdl(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))).split(QStringLiteral("\r\n")).mid(3, 5),
        (QStringList{"", "CREATE GENERATOR NOVO_GERADOR_1;", "SET GENERATOR NOVO_GERADOR_1 TO ;",
                     "/************************************************************/", ""}));
}

// Values beyond INTEGER are read and set exactly; a rename keeps the value, start, increment and
// description; rows with pending work keep what the user typed when values are read again.
void TestObjectDdl::generatorValuesAndRename() {
    test::TestDb db;
    // 4611686018427387909 is beyond the INTEGER range. START WITH 5, INCREMENT BY 3 and the
    // comment with doubled quotes are what the rename must carry over.
    db.exec({"CREATE SEQUENCE G_BIG START WITH 5 INCREMENT BY 3",
             "SET GENERATOR G_BIG TO 4611686018427387909", "COMMENT ON SEQUENCE G_BIG IS 'grande ''valor'''",
             "CREATE GENERATOR G_OUTRO"});
    GeneratorList list;
    list.addExisting(QStringLiteral("G_BIG"));
    list.addExisting(QStringLiteral("G_OUTRO"));
    {
        // The braces end the transaction object before db.exec runs again.
        fb::Transaction tr(db.attachment());
        list.refreshValues(tr);
    }
    QCOMPARE(list.data(list.index(0, GeneratorList::Value)).toString(),
             QStringLiteral("4611686018427387909"));
    edit(list, 0, GeneratorList::Name, QStringLiteral("G_GRANDE"));
    // G_BIG is renamed and G_OUTRO gets the lowest BIGINT, so both rows have pending work after
    // post.
    edit(list, 1, GeneratorList::Value, QStringLiteral("-9223372036854775808"));
    list.post();
    // The server value changes under the list. The second refresh must keep the typed minimum in
    // row 1 instead of reading 99.
    db.exec({"SET GENERATOR G_OUTRO TO 99"});
    {
        fb::Transaction tr(db.attachment());
        list.refreshValues(tr);
    }
    QCOMPARE(list.row(1).value, std::optional<qint64>(std::numeric_limits<qint64>::min()));
    // readDefinition supplies start, increment and description for G_BIG. script(kept) uses them
    // to rebuild the renamed generator, while script() without them wrote a bare CREATE in
    // generatorScripts.
    std::map<QString, GeneratorDefinition> kept;
    {
        fb::Transaction tr(db.attachment());
        kept[QStringLiteral("G_BIG")] = GeneratorList::readDefinition(tr, QStringLiteral("G_BIG"));
    }
    const QString script = list.script(kept);
    // The order is: drop the old name, create with START WITH and INCREMENT BY, SET the value
    // read, add the comment with its quotes doubled again, then the other row's SET.
    QCOMPARE(script, QStringLiteral(
                         "DROP GENERATOR G_BIG;\r\nCREATE GENERATOR G_GRANDE START WITH 5 INCREMENT BY 3;\r\n"
                         "SET GENERATOR G_GRANDE TO 4611686018427387909;\r\n"
                         "COMMENT ON GENERATOR G_GRANDE IS 'grande ''valor''';\r\n"
                         "SET GENERATOR G_OUTRO TO -9223372036854775808;"));
    // The test's attachment is closed before runAndCommit connects on its own with the values from
    // target.
    db.detach();
    QString error;
    QVERIFY2(ddl::runAndCommit(target(db), script, true, &error), qPrintable(error));
    // GEN_ID with step 0 reads each value without moving it.
    QCOMPARE(one(db.path(), "SELECT GEN_ID(G_GRANDE, 0), GEN_ID(G_OUTRO, 0) FROM RDB$DATABASE"),
             QStringLiteral("4611686018427387909|-9223372036854775808"));
    // The description comes back with single quotes, which shows the COMMENT literal was escaped
    // exactly once.
    QCOMPARE(one(db.path(),
                 "SELECT RDB$INITIAL_VALUE, RDB$GENERATOR_INCREMENT, RDB$DESCRIPTION FROM RDB$GENERATORS "
                 "WHERE RDB$GENERATOR_NAME = 'G_GRANDE'"),
             QStringLiteral("5|3|grande 'valor'"));
}

void TestObjectDdl::domainStatements() {
    DomainDefinition d;
    d.name = QStringLiteral("D_VALOR");
    // The arguments are length 0, precision 15 and scale 2, in the order parseType also uses.
    d.type = core::columnTypeFromName(QStringLiteral("NUMERIC"), 0, 15, 2);
    // The Script layout breaks before AS with a lone CR. The Tab layout below writes "AS " and
    // then CRLF before the type, with NOT NULL after it.
    QCOMPARE(createDomainStatement(d, CreateLayout::Script),
             QStringLiteral("CREATE DOMAIN D_VALOR\rAS NUMERIC(15,2);"));
    d.notNull = true;
    QCOMPARE(createDomainStatement(d, CreateLayout::Tab),
             QStringLiteral("CREATE DOMAIN D_VALOR AS \r\nNUMERIC(15,2) NOT NULL;"));
    // BIGINT is named BIGINT, not NUMERIC; text types keep their character set and collation; a stored
    // text that ends in a line comment is closed before the next clause.
    d.type = core::columnTypeFromName(QStringLiteral("BIGINT"));
    d.notNull = false;
    // domainTypeText gives only the type part, with no name, default or check.
    QCOMPARE(domainTypeText(d), QStringLiteral("BIGINT"));
    d.name = QStringLiteral("d nome");
    d.type = core::columnTypeFromName(QStringLiteral("VARCHAR"), 60);
    d.type.characterSet = QStringLiteral("WIN1252");
    d.type.collation = QStringLiteral("PXW_INTL850");
    // The character set stays right after the type, while COLLATE is written last, after CHECK;
    // the name with a blank is quoted.
    d.defaultSource = QStringLiteral("DEFAULT 'x' -- padrão");
    d.checkSource = QStringLiteral("CHECK (VALUE > '')");
    QCOMPARE(createDomainStatement(d, CreateLayout::Script),
             QStringLiteral(
                 "CREATE DOMAIN \"d nome\"\rAS VARCHAR(60) CHARACTER SET WIN1252 DEFAULT 'x' -- padrão\r\n"
                 " CHECK (VALUE > '') COLLATE PXW_INTL850;"));
    // Subtype 1 and segment size 80 are the fifth and sixth arguments. Clearing dimensions,
    // default and check leaves only the BLOB type text.
    d.type = core::columnTypeFromName(QStringLiteral("BLOB"), 0, 0, 0, 1, 80);
    d.dimensions.clear();
    d.defaultSource.clear();
    d.checkSource.clear();
    QCOMPARE(domainTypeText(d), QStringLiteral("BLOB SUB_TYPE 1 SEGMENT SIZE 80"));
}

// What the domains window and the alter-domain dialog refuse before running is what Firebird refuses:
// every change between these types, tried on the server and rolled back.
void TestObjectDdl::domainTypeChangesAsFirebirdAllows() {
    // 18 types give 324 ordered pairs, same-type pairs included; domain X_i is created from
    // types[i].
    const QStringList types = {"SMALLINT",      "INTEGER",        "BIGINT",           "NUMERIC(4,2)",
                               "NUMERIC(9,2)",  "NUMERIC(9,3)",   "NUMERIC(18,4)",    "DECIMAL(4,1)",
                               "DECIMAL(18,2)", "FLOAT",          "DOUBLE PRECISION", "DATE",
                               "TIME",          "TIMESTAMP",      "CHAR(5)",          "VARCHAR(30)",
                               "BOOLEAN",       "BLOB SUB_TYPE 1"};
    test::TestDb db;
    QStringList create;
    for (int i = 0; i < types.size(); ++i)
        create << QStringLiteral("CREATE DOMAIN X_%1 AS %2").arg(i).arg(types[i]);
    db.exec(create);
    QStringList disagreements;
    // One transaction serves every try; each ALTER is rolled back right after it, so every try
    // starts from the created domains.
    fb::Transaction tr(db.attachment());
    for (int i = 0; i < types.size(); ++i) {
        const std::optional<DomainDefinition> from = readDomain(tr, QStringLiteral("X_%1").arg(i));
        QVERIFY(from);
        for (int j = 0; j < types.size(); ++j) {
            // typeChangeRefusal returns empty text for a change it allows, so refused is true when
            // a message came back.
            const DomainDefinition to = withChosenType(*from, parseType(types[j]));
            const bool refused = !typeChangeRefusal(*from, to).isEmpty();
            bool accepted = true;
            try {
                // Any fb::Error counts as the server refusing; the rollback below undoes the try
                // either way.
                tr.executeImmediate(QStringLiteral("ALTER DOMAIN X_%1 TYPE %2").arg(i).arg(types[j]));
            } catch (const fb::Error&) {
                accepted = false;
            }
            tr.rollback();
            // A pair disagrees when the code refuses what the server accepts, or the reverse. All
            // such pairs are collected so that one failure lists every one of them.
            if (refused == accepted)
                disagreements << types[i] + QStringLiteral(" -> ") + types[j] +
                                     (accepted ? QStringLiteral(" (Firebird accepts)")
                                               : QStringLiteral(" (Firebird refuses)"));
        }
    }
    QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.join(u'\n')));
    // Shorter texts and fewer integer digits are refused in words the user can act on.
    const DomainDefinition varchar = *readDomain(tr, QStringLiteral("X_15"));
    QCOMPARE(
        typeChangeRefusal(varchar, withChosenType(varchar, parseType("VARCHAR(10)"))),
        QStringLiteral("O novo tamanho do domínio X_15 deve ser de pelo menos 30 caracteres (10 pedido)."));
    tr.commit();
}

// Each change of the alter-domain dialog on a domain used by columns of two tables, read back.
void TestObjectDdl::alterDomainChanges_data() {
    // readBack is the D_ALT row of RDB$FIELDS: type code, character length, null flag with NULL
    // read as 0, default source and check source, joined by bars.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("readBack");
    // CHARACTER SET UTF8 comes from the definition read back, since the CREATE DOMAIN names none,
    // and withChosenType keeps it with the new length.
    QTest::newRow("type") << "type"
                          << "ALTER DOMAIN D_ALT TYPE VARCHAR(40) CHARACTER SET UTF8;"
                          << "37|40|0|DEFAULT 'x'|CHECK (VALUE <> '')";
    QTest::newRow("set not null") << "set not null"
                                  << "ALTER DOMAIN D_ALT SET NOT NULL;"
                                  << "37|20|1|DEFAULT 'x'|CHECK (VALUE <> '')";
    // The slot first makes the domain NOT NULL. Dropping it must also drop the NOT NULL that T2.B
    // declares itself, found by columnsWithOwnNotNull.
    QTest::newRow("drop not null")
        << "drop not null"
        << "ALTER DOMAIN D_ALT DROP NOT NULL;\r\nALTER TABLE T2 ALTER COLUMN B DROP NOT NULL;"
        << "37|20|0|DEFAULT 'x'|CHECK (VALUE <> '')";
    // The slot gives the default bare, as 'y'; the statement adds SET DEFAULT, and the source read
    // back carries the DEFAULT keyword.
    QTest::newRow("set default") << "set default"
                                 << "ALTER DOMAIN D_ALT SET DEFAULT 'y';"
                                 << "37|20|0|DEFAULT 'y'|CHECK (VALUE <> '')";
    QTest::newRow("drop default") << "drop default"
                                  << "ALTER DOMAIN D_ALT DROP DEFAULT;"
                                  << "37|20|0|<null>|CHECK (VALUE <> '')";
    // The slot drops the CHECK first. The new check is given without the CHECK word, and the plan
    // adds it.
    QTest::newRow("add constraint") << "add constraint"
                                    << "ALTER DOMAIN D_ALT ADD CONSTRAINT CHECK (VALUE <> 'z');"
                                    << "37|20|0|DEFAULT 'x'|CHECK (VALUE <> 'z')";
    QTest::newRow("drop constraint") << "drop constraint"
                                     << "ALTER DOMAIN D_ALT DROP CONSTRAINT;"
                                     << "37|20|0|DEFAULT 'x'|<null>";
    // Type and constraint changes share one ALTER DOMAIN, with clauses split by a lone CR and DROP
    // CONSTRAINT before ADD. This check already has CHECK and is not doubled.
    QTest::newRow("replace constraint and widen") << "replace constraint"
                                                  << "ALTER DOMAIN D_ALT TYPE VARCHAR(25) CHARACTER SET "
                                                     "UTF8\rDROP CONSTRAINT\rADD CONSTRAINT CHECK (VALUE <> "
                                                     "'w');"
                                                  << "37|25|0|DEFAULT 'x'|CHECK (VALUE <> 'w')";
}

void TestObjectDdl::alterDomainChanges() {
    QFETCH(QString, change);
    QFETCH(QString, script);
    QFETCH(QString, readBack);
    test::TestDb db;
    // D_ALT backs T1.A and T2.B, T2.B has a NOT NULL of its own, and both tables hold a row. A
    // change that lost data or unlinked a column would show in the checks below.
    db.exec({"CREATE DOMAIN D_ALT AS VARCHAR(20) DEFAULT 'x' CHECK (VALUE <> '')",
             "CREATE TABLE T1 (A D_ALT)", "CREATE TABLE T2 (B D_ALT NOT NULL, C INTEGER)",
             "INSERT INTO T1 VALUES ('um')", "INSERT INTO T2 VALUES ('dois', 2)"});
    if (change == "drop not null" || change == "add constraint")
        db.exec({change == "drop not null" ? "ALTER DOMAIN D_ALT SET NOT NULL"
                                           : "ALTER DOMAIN D_ALT DROP CONSTRAINT"});
    DomainAlteration a;
    {
        fb::Transaction tr(db.attachment());
        a.from = *readDomain(tr, QStringLiteral("D_ALT"));
        a.columnsWithOwnNotNull = columnsWithOwnNotNull(tr, QStringLiteral("D_ALT"));
    }
    // T1.A has no NOT NULL of its own, so only T2.B is listed.
    QCOMPARE(a.columnsWithOwnNotNull, (std::vector<DomainColumn>{{"T2", "B"}}));
    a.to = a.from;
    // Column NOT NULL starts at the domain's own value and only the not-null rows move it; from
    // and to start equal, so each row changes one thing.
    a.columnNotNullBefore = a.columnNotNullAfter = a.from.notNull;
    if (change == "type")
        a.to = withChosenType(a.from, core::columnTypeFromName(QStringLiteral("VARCHAR"), 40));
    else if (change == "set not null")
        a.columnNotNullAfter = true;
    else if (change == "drop not null")
        a.columnNotNullAfter = false;
    else if (change == "set default")
        a.to.defaultSource = QStringLiteral("'y'");
    else if (change == "drop default")
        a.to.defaultSource.clear();
    else if (change == "add constraint")
        a.to.checkSource = QStringLiteral("VALUE <> 'z'");
    else if (change == "drop constraint")
        a.to.checkSource.clear();
    else if (change == "replace constraint") {
        a.to = withChosenType(a.from, core::columnTypeFromName(QStringLiteral("VARCHAR"), 25));
        a.to.checkSource = QStringLiteral("CHECK (VALUE <> 'w')");
    }
    // An empty refusal means the plan is allowed; its script is compared exactly before it runs.
    const AlterDomainPlan plan = planDomainAlteration(a);
    QCOMPARE(plan.refusal, QString());
    QCOMPARE(plan.script, script);
    db.detach();
    QString error;
    // On failure runAndCommit returns false and fills error, which QVERIFY2 prints.
    QVERIFY2(ddl::runAndCommit(target(db), plan.script, true, &error), qPrintable(error));
    QCOMPARE(
        one(db.path(),
            "SELECT RDB$FIELD_TYPE, RDB$CHARACTER_LENGTH, COALESCE(RDB$NULL_FLAG, 0), RDB$DEFAULT_SOURCE, "
            "RDB$VALIDATION_SOURCE FROM RDB$FIELDS WHERE RDB$FIELD_NAME = 'D_ALT'"),
        readBack);
    // Both tables' columns still stand on the domain, their rows kept.
    QCOMPARE(test::queryRows(db.path(), "SELECT TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) FROM "
                                        "RDB$RELATION_FIELDS WHERE RDB$FIELD_SOURCE = 'D_ALT' ORDER BY 1"),
             (QStringList{"T1.A", "T2.B"}));
    // The rows of both tables survive every change.
    QCOMPARE(one(db.path(), "SELECT (SELECT A FROM T1) || '|' || (SELECT B FROM T2) FROM RDB$DATABASE"),
             QStringLiteral("um|dois"));
    // After the drop, T2.B's own null flag is gone and reads 0 through COALESCE.
    if (change == "drop not null")
        QCOMPARE(one(db.path(),
                     "SELECT COALESCE(RDB$NULL_FLAG, 0) FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = 'B'"),
                 QStringLiteral("0"));
}

// A change Firebird cannot make in place is refused before anything runs; one the server refuses while
// running (NULLs under a new NOT NULL) is rolled back whole: the domain stays as it was.
void TestObjectDdl::refusedDomainChangesLeaveTheDomain() {
    test::TestDb db;
    // T1 holds a NULL in a D_NUM column, which the SET NOT NULL below runs into.
    db.exec({"CREATE DOMAIN D_TXT AS VARCHAR(20) CHARACTER SET WIN1252 COLLATE PXW_INTL850",
             "CREATE DOMAIN D_NUM AS NUMERIC(9,2)", "CREATE DOMAIN D_B AS BLOB SUB_TYPE 1",
             "CREATE TABLE T1 (A D_NUM)", "CREATE TABLE T2 (B D_NUM)", "INSERT INTO T1 VALUES (NULL)"});
    // Snapshots type, precision, scale, length, collation and null flag of every D_ domain, for
    // comparison after the failed run.
    const QString fields = QStringLiteral(
        "SELECT RDB$FIELD_NAME, RDB$FIELD_TYPE, RDB$FIELD_PRECISION, RDB$FIELD_SCALE, "
        "RDB$CHARACTER_LENGTH, RDB$COLLATION_ID, RDB$NULL_FLAG FROM RDB$FIELDS WHERE RDB$FIELD_NAME "
        "STARTING 'D_' ORDER BY 1");
    db.detach();
    const QStringList before = test::queryRows(db.path(), fields);
    // A fresh attachment reads the three definitions and is detached, so the test holds no
    // connection when the script runs.
    fb::Attachment attachment = fb::Attachment::attach(db.params());
    fb::Transaction tr(attachment);
    const DomainDefinition text = *readDomain(tr, QStringLiteral("D_TXT"));
    const DomainDefinition number = *readDomain(tr, QStringLiteral("D_NUM"));
    const DomainDefinition blob = *readDomain(tr, QStringLiteral("D_B"));
    tr.commit();
    attachment.detach();
    // Gives the refusal only when the plan has no script, so a plan that both refuses and writes a
    // script fails the contains checks.
    const auto refused = [](const DomainDefinition& from, const DomainDefinition& to) {
        DomainAlteration a;
        a.from = from;
        a.to = to;
        const AlterDomainPlan plan = planDomainAlteration(a);
        return plan.script.isEmpty() ? plan.refusal : QString();
    };
    // NUMERIC(9,2) has 7 digits before the point and NUMERIC(5,2) only 3, so the shrink is
    // refused.
    QVERIFY(refused(number, withChosenType(number, parseType("NUMERIC(5,2)")))
                .contains("dígitos antes da vírgula"));
    QVERIFY(refused(number, withChosenType(number, parseType("DATE"))).contains("não converte"));
    // Widening VARCHAR(20) to 40 is still refused for this domain; the message names its collation
    // PXW_INTL850.
    QVERIFY(refused(text, withChosenType(text, parseType("VARCHAR(40)"))).contains("colação PXW_INTL850"));
    QVERIFY(refused(blob, withChosenType(blob, parseType("BLOB SUB_TYPE 0"))).contains("BLOB ou de matriz"));

    // Widening to NUMERIC(18,2) is allowed, and the plan writes it together with SET NOT NULL as
    // one statement, split by CR.
    DomainAlteration a;
    a.from = number;
    a.to = withChosenType(number, parseType("NUMERIC(18,2)"));
    a.columnNotNullAfter = true;
    const AlterDomainPlan plan = planDomainAlteration(a);
    QCOMPARE(plan.script, QStringLiteral("ALTER DOMAIN D_NUM TYPE NUMERIC(18,2)\rSET NOT NULL;"));
    QString error;
    // The server refuses the NOT NULL because of the NULL in T1, and the error names NULL. The
    // snapshot equals the one taken before, so the type change in the same statement was not kept
    // either.
    QVERIFY(!ddl::runAndCommit(target(db), plan.script, true, &error));
    QVERIFY2(error.contains("NULL"), qPrintable(error));
    QCOMPARE(test::queryRows(db.path(), fields), before);
}

// The domains window's rows: new rows, types chosen, the script of pending rows.
void TestObjectDdl::domainListScripts() {
    DomainList list;
    // A new row starts as INTEGER, under the name NOVO_DOMINIO_1 that the script shows.
    QCOMPARE(list.row(list.newRow()).typeName, QStringLiteral("INTEGER"));
    list.post();
    const int second = list.newRow();
    QCOMPARE(list.row(second).name, QStringLiteral("NOVO_DOMINIO_2"));
    // Choosing NUMERIC fills in precision 15 and scale 2.
    edit(list, second, DomainList::Type, QStringLiteral("NUMERIC"));
    QCOMPARE(list.row(second).precision, std::optional<int>(15));
    QCOMPARE(list.row(second).scale, std::optional<int>(2));
    QVERIFY(list.setData(list.index(second, DomainList::NotNull), Qt::Checked, Qt::CheckStateRole));
    // A check box posts its row at once; a new row edited again stays new.
    QCOMPARE(list.state(), WorkListModel::State::Browse);
    // The precision changes to 12 on a new row that was already posted; the script still creates
    // it as NUMERIC(12,2) NOT NULL.
    edit(list, second, DomainList::Precision, 12);
    list.post();
    // An existing domain: only what changed is altered; its NOT NULL is not edited in the grid.
    DomainDefinition existing;
    existing.name = QStringLiteral("D_TXT");
    existing.type = core::columnTypeFromName(QStringLiteral("VARCHAR"), 20);
    existing.type.characterSet = QStringLiteral("WIN1252");
    existing.defaultSource = QStringLiteral("DEFAULT 'a'");
    const int third = list.addExisting(existing);
    // Adding a definition already listed returns its row, as with generators.
    QCOMPARE(list.addExisting(existing), third);
    QVERIFY(!(list.flags(list.index(third, DomainList::NotNull)) & Qt::ItemIsUserCheckable));
    QVERIFY(!(list.flags(list.index(third, DomainList::Precision)) & Qt::ItemIsEditable));
    // The rename and the length change from 20 to 30 become one ALTER DOMAIN ... TO ... TYPE that
    // keeps the character set; the unchanged default is not repeated.
    edit(list, third, DomainList::Name, QStringLiteral("D_TEXTO"));
    edit(list, third, DomainList::Length, 30);
    list.post();
    QCOMPARE(list.refusals(), QStringList());
    // Rows appear in row order, joined by CRLF, with the clauses of one ALTER split by CR.
    QCOMPARE(list.script(),
             QStringLiteral("CREATE DOMAIN NOVO_DOMINIO_1\rAS INTEGER;\r\n"
                            "CREATE DOMAIN NOVO_DOMINIO_2\rAS NUMERIC(12,2) NOT NULL;\r\n"
                            "ALTER DOMAIN D_TXT TO D_TEXTO\rTYPE VARCHAR(30) CHARACTER SET WIN1252;"));
    // rowDdl shows the row as a Tab-layout CREATE under its new name, default included, unlike the
    // ALTER in the script.
    QCOMPARE(list.rowDdl(third),
             QStringLiteral("CREATE DOMAIN D_TEXTO AS \r\nVARCHAR(30) CHARACTER SET WIN1252 DEFAULT 'a';"));
    // Shrinking below the stored length of 20 gives one refusal.
    edit(list, third, DomainList::Length, 10);
    list.post();
    QCOMPARE(list.refusals().size(), 1);
    // A type with no parameters clears them.
    edit(list, third, DomainList::Type, QStringLiteral("DATE"));
    // The length becomes nullopt once DATE is chosen.
    QCOMPARE(list.row(third).length, std::nullopt);
}

void TestObjectDdl::exceptionScripts() {
    ExceptionList list;
    ExceptionRow e;
    // name and originalName are equal, so the row starts unchanged and the first script is empty.
    e.name = e.originalName = QStringLiteral("E_ERRO");
    e.message = QStringLiteral("Não há 'estoque'");
    list.addExisting(e);
    // Adding the same exception again returns its row 0.
    QCOMPARE(list.addExisting(e), 0);
    QCOMPARE(list.script(), QString());
    // The description alone: ALTER with the message as it is, then the comment.
    edit(list, 0, ExceptionList::Description, QStringLiteral("d'escrição"));
    QCOMPARE(list.row(0).status, 2);
    // The quotes in both literals are doubled.
    QCOMPARE(list.script(), QStringLiteral("ALTER EXCEPTION E_ERRO 'Não há ''estoque''';\r\n"
                                           "COMMENT ON EXCEPTION E_ERRO IS 'd''escrição';"));
    // A new name stays a drop and a create when the message changes after it.
    edit(list, 0, ExceptionList::Name, QStringLiteral("E_FALTA"));
    edit(list, 0, ExceptionList::Message, QStringLiteral("Falta"));
    QCOMPARE(list.row(0).status, 2);
    // The description set earlier is carried into the COMMENT on the new name.
    QCOMPARE(list.script(), QStringLiteral("DROP EXCEPTION E_ERRO;\r\nCREATE EXCEPTION E_FALTA 'Falta';\r\n"
                                           "COMMENT ON EXCEPTION E_FALTA IS 'd''escrição';"));
    list.post();
    // Both new rows are named NEW_EXCEPTION; exception names are not counted the way generator and
    // domain names are.
    const int a = list.newRow();
    const int b = list.newRow();
    list.post();
    QCOMPARE(list.row(a).name, QStringLiteral("NEW_EXCEPTION"));
    QCOMPARE(list.row(b).name, QStringLiteral("NEW_EXCEPTION"));
    // A new row's DDL has an empty message and an empty comment, and ends with its own CRLF.
    QCOMPARE(list.rowDdl(a),
             QStringLiteral(
                 "CREATE EXCEPTION NEW_EXCEPTION '';\r\nCOMMENT ON EXCEPTION NEW_EXCEPTION IS '';\r\n"));
    // The three CREATEs are the renamed exception and the two new rows.
    QCOMPARE(list.allDdl({}).count(QStringLiteral("CREATE EXCEPTION")), 3);
}

void TestObjectDdl::udfDeclarations_data() {
    QTest::addColumn<QString>("inputs");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("mechanism");
    QTest::addColumn<bool>("freeIt");
    QTest::addColumn<QString>("declaration");
    // The input text is split at commas into indented lines. After RETURNS the mechanism text is
    // copied as given, By Value here.
    QTest::newRow("by value")
        << "INTEGER,VARCHAR(10)"
        << "DOUBLE PRECISION" << ByValue << false
        << "DECLARE EXTERNAL FUNCTION F\r\n    INTEGER,\r\n    VARCHAR(10)\r\n"
           "RETURNS DOUBLE PRECISION By Value\r\nENTRY_POINT 'calc_f' MODULE_NAME 'mylib';";
    // With no inputs an indented blank line is still written, and ByReference adds no words after
    // the return type.
    QTest::newRow("no inputs") << ""
                               << "TIMESTAMP" << ByReference << false
                               << "DECLARE EXTERNAL FUNCTION F\r\n    \r\nRETURNS TIMESTAMP\r\n"
                                  "ENTRY_POINT 'calc_f' MODULE_NAME 'mylib';";
    // The comma inside NUMERIC(15,2) does not split an argument, BY DESCRIPTOR and NULL stay on
    // their argument, and a CSTRING returned by reference gets FREE_IT.
    QTest::newRow("inner comma, NULL, descriptor")
        << "INTEGER BY DESCRIPTOR,NUMERIC(15,2),CSTRING(20) NULL"
        << "CSTRING(20)" << ByReference << true
        << "DECLARE EXTERNAL FUNCTION F\r\n    INTEGER BY DESCRIPTOR,\r\n    NUMERIC(15,2),\r\n    "
           "CSTRING(20) NULL\r\n"
           "RETURNS CSTRING(20) FREE_IT\r\nENTRY_POINT 'calc_f' MODULE_NAME 'mylib';";
    // A descriptor return can be freed: By Descriptor FREE_IT.
    QTest::newRow("descriptor freed")
        << "INTEGER"
        << "INTEGER" << ByDescriptor << true
        << "DECLARE EXTERNAL FUNCTION F\r\n    INTEGER\r\nRETURNS INTEGER By Descriptor "
           "FREE_IT\r\nENTRY_POINT 'calc_f' MODULE_NAME 'mylib';";
    // freeIt is true, but a value return writes no FREE_IT.
    QTest::newRow("value is not freed") << "INTEGER"
                                        << "INTEGER" << ByValue << true
                                        << "DECLARE EXTERNAL FUNCTION F\r\n    INTEGER\r\nRETURNS INTEGER By "
                                           "Value\r\nENTRY_POINT 'calc_f' MODULE_NAME 'mylib';";
    // RETURNS PARAMETER 2 is written with neither the mechanism nor FREE_IT.
    QTest::newRow("returns a parameter")
        << "CSTRING(255),CSTRING(255)"
        << "PARAMETER 2" << ByValue << false
        << "DECLARE EXTERNAL FUNCTION F\r\n    CSTRING(255),\r\n    CSTRING(255)\r\n"
           "RETURNS PARAMETER 2\r\nENTRY_POINT 'calc_f' MODULE_NAME 'mylib';";
}

void TestObjectDdl::udfDeclarations() {
    QFETCH(QString, inputs);
    QFETCH(QString, output);
    QFETCH(QString, mechanism);
    QFETCH(bool, freeIt);
    QFETCH(QString, declaration);
    UdfDefinition u;
    u.name = QStringLiteral("F");
    u.library = QStringLiteral("mylib");
    u.entryPoint = QStringLiteral("calc_f");
    u.inputs = inputs;
    u.output = output;
    u.mechanism = mechanism;
    u.freeIt = freeIt;
    QCOMPARE(udfDeclaration(u), declaration);
    // The window's rows: "Liberar" only where something is freed; a changed row is dropped first.
    UdfList list;
    list.addExisting(u);
    // The FreeIt cell is checkable only for reference or descriptor returns that are not a
    // PARAMETER, matching where FREE_IT is written.
    const bool freeable =
        (mechanism == ByReference || mechanism == ByDescriptor) && !output.startsWith("PARAMETER");
    QCOMPARE(bool(list.flags(list.index(0, UdfList::FreeIt)) & Qt::ItemIsUserCheckable), freeable);
    // Setting Library to the value it already has still marks the row changed. The script drops
    // the function before declaring it again and ends with CRLF.
    edit(list, 0, UdfList::Library, QStringLiteral("mylib"));
    QCOMPARE(list.script(),
             QStringLiteral("DROP EXTERNAL FUNCTION F;\r\n") + declaration + QStringLiteral("\r\n"));
}

// Declarations read from the database declare the same function again: mechanisms, NULL, FREE_IT,
// RETURNS PARAMETER, CSTRING lengths in characters and character sets are kept.
void TestObjectDdl::udfsReadAsDeclared() {
    // The declarations cover descriptor, value and scalar-array mechanisms, NULL, RETURNS
    // PARAMETER, FREE_IT, a function with no arguments, and explicit character sets.
    const QStringList declarations = {
        "DECLARE EXTERNAL FUNCTION F_RAIZ DOUBLE PRECISION BY DESCRIPTOR, INTEGER RETURNS DOUBLE PRECISION "
        "BY VALUE "
        "ENTRY_POINT 'raiz' MODULE_NAME 'm'",
        "DECLARE EXTERNAL FUNCTION F_NULO CSTRING(20) NULL, INTEGER BY DESCRIPTOR, BLOB, INTEGER BY "
        "SCALAR_ARRAY "
        "RETURNS PARAMETER 2 ENTRY_POINT 'nulo' MODULE_NAME 'm'",
        "DECLARE EXTERNAL FUNCTION F_LIVRE CSTRING(20) RETURNS CSTRING(20) FREE_IT ENTRY_POINT 'livre' "
        "MODULE_NAME 'm'",
        "DECLARE EXTERNAL FUNCTION F_DESC INTEGER RETURNS INTEGER BY DESCRIPTOR FREE_IT ENTRY_POINT 'd' "
        "MODULE_NAME 'm'",
        "DECLARE EXTERNAL FUNCTION F_AGORA RETURNS TIMESTAMP ENTRY_POINT 'agora' MODULE_NAME 'm'",
        "DECLARE EXTERNAL FUNCTION F_BLOB NUMERIC(9,2), VARCHAR(10) CHARACTER SET WIN1252 RETURNS BLOB "
        "FREE_IT "
        "ENTRY_POINT 'b' MODULE_NAME 'm'",
        "DECLARE EXTERNAL FUNCTION F_OCTETS CSTRING(10) CHARACTER SET OCTETS RETURNS CSTRING(10) CHARACTER "
        "SET NONE "
        "ENTRY_POINT 'o' MODULE_NAME 'm'",
    };
    // Argument mechanisms keep their upper-case words, while a return mechanism is written By
    // Value or By Descriptor, as udfDeclaration writes it.
    const QStringList expected = {
        "DECLARE EXTERNAL FUNCTION F_RAIZ\r\n    DOUBLE PRECISION BY DESCRIPTOR,\r\n    INTEGER\r\n"
        "RETURNS DOUBLE PRECISION By Value\r\nENTRY_POINT 'raiz' MODULE_NAME 'm';",
        "DECLARE EXTERNAL FUNCTION F_NULO\r\n    CSTRING(20) NULL,\r\n    INTEGER BY DESCRIPTOR,\r\n    "
        "BLOB,\r\n"
        "    INTEGER BY SCALAR_ARRAY\r\nRETURNS PARAMETER 2\r\nENTRY_POINT 'nulo' MODULE_NAME 'm';",
        "DECLARE EXTERNAL FUNCTION F_LIVRE\r\n    CSTRING(20)\r\nRETURNS CSTRING(20) FREE_IT\r\n"
        "ENTRY_POINT 'livre' MODULE_NAME 'm';",
        "DECLARE EXTERNAL FUNCTION F_DESC\r\n    INTEGER\r\nRETURNS INTEGER By Descriptor FREE_IT\r\n"
        "ENTRY_POINT 'd' MODULE_NAME 'm';",
        "DECLARE EXTERNAL FUNCTION F_AGORA\r\n    \r\nRETURNS TIMESTAMP\r\nENTRY_POINT 'agora' MODULE_NAME "
        "'m';",
        "DECLARE EXTERNAL FUNCTION F_BLOB\r\n    NUMERIC(9,2),\r\n    VARCHAR(10) CHARACTER SET WIN1252\r\n"
        "RETURNS BLOB FREE_IT\r\nENTRY_POINT 'b' MODULE_NAME 'm';",
        "DECLARE EXTERNAL FUNCTION F_OCTETS\r\n    CSTRING(10) CHARACTER SET OCTETS\r\n"
        "RETURNS CSTRING(10) CHARACTER SET NONE\r\nENTRY_POINT 'o' MODULE_NAME 'm';",
    };
    test::TestDb db;
    db.exec(declarations);
    // Every argument row is snapshotted, to show that the rewritten declarations recreate the
    // functions exactly.
    const QString arguments = QStringLiteral(
        "SELECT TRIM(RDB$FUNCTION_NAME), RDB$ARGUMENT_POSITION, RDB$MECHANISM, RDB$FIELD_TYPE, "
        "RDB$FIELD_LENGTH, "
        "RDB$CHARACTER_LENGTH, RDB$CHARACTER_SET_ID, RDB$FIELD_PRECISION, RDB$FIELD_SCALE FROM "
        "RDB$FUNCTION_ARGUMENTS ORDER BY 1, 2");
    QStringList read;
    {
        fb::Transaction tr(db.attachment());
        for (const QString& d : declarations) {
            // The function name is the fourth blank-separated word of each declaration.
            const QString name = d.section(u' ', 3, 3);
            const std::optional<UdfDefinition> u = readUdf(tr, name);
            QVERIFY2(u, qPrintable(name));
            read << udfDeclaration(*u);
        }
        QString problem;
        // An unknown function gives no definition and a problem text.
        QVERIFY(!readUdf(tr, QStringLiteral("F_NENHUMA"), &problem));
        QVERIFY(problem.contains("não existe"));
    }
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(read[i], expected[i]);
    db.detach();
    const QStringList before = test::queryRows(db.path(), arguments);
    QStringList script;
    // In the text read back, CRLF follows the name, so the name is the fourth word cut at the
    // first CR. Each function is dropped and declared again from what was read.
    for (const QString& d : read)
        script << QStringLiteral("DROP EXTERNAL FUNCTION ") + d.section(u' ', 3, 3).section(u'\r', 0, 0) +
                      u';'
               << d;
    QString error;
    // The statements are joined by CRLF into one script, run and committed as a whole.
    QVERIFY2(ddl::runAndCommit(target(db), script.join("\r\n"), true, &error), qPrintable(error));
    // The argument rows equal the snapshot: lengths, character sets, mechanisms, precisions and
    // scales survived.
    QCOMPARE(test::queryRows(db.path(), arguments), before);
}

// Reserved words and names that are not plain upper-case identifiers are quoted; in every row the
// stored name is the typed text unchanged.
void TestObjectDdl::roleNames_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << "R_VENDAS"
                           << "CREATE ROLE R_VENDAS;"
                           << "R_VENDAS";
    QTest::newRow("reserved") << "USER"
                              << "CREATE ROLE \"USER\";"
                              << "USER";
    QTest::newRow("mixed case") << "Gerente"
                                << "CREATE ROLE \"Gerente\";"
                                << "Gerente";
    QTest::newRow("blank inside") << "MEU PERFIL"
                                  << "CREATE ROLE \"MEU PERFIL\";"
                                  << "MEU PERFIL";
}

void TestObjectDdl::roleNames() {
    QFETCH(QString, typed);
    QFETCH(QString, statement);
    QFETCH(QString, stored);
    QCOMPARE(createRoleStatement(typed), statement);
    // A fresh TestDb per row means the RDB$SYSTEM_FLAG = 0 filter finds only the role just
    // created.
    test::TestDb db;
    db.detach();
    QString error;
    QVERIFY2(ddl::runAndCommit(target(db), statement, true, &error), qPrintable(error));
    QCOMPARE(
        test::queryRows(db.path(), "SELECT TRIM(RDB$ROLE_NAME) FROM RDB$ROLES WHERE RDB$SYSTEM_FLAG = 0"),
        QStringList{stored});
}

// The .moc include supplies the meta-object code for the class declared in this source file.
QTEST_GUILESS_MAIN(TestObjectDdl)
#include "tst_objectddl.moc"
