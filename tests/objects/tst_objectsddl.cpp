// The texts the procedures, views and triggers windows build (without a screen), and what their readers
// take from a real database.
#include "core/ColumnTypeName.h"
#include "fb/Statement.h"
#include "objects/FunctionMetadata.h"
#include "objects/PackageMetadata.h"
#include "objects/ProcedureMetadata.h"
#include "objects/TriggerMetadata.h"
#include "objects/ViewMetadata.h"
#include "support/TestDb.h"

#include <QtTest>

// Checks the statement texts that the procedure, function, package, view and trigger editors
// build, by feeding them hand-made parameter and trigger values and comparing the results line by
// line, with no window involved. The last two slots create objects in a scratch database through
// test::TestDb and check what the metadata readers return for them. The helpers in the anonymous
// namespace build ColumnType and ProcedureParameter values the same way the readers fill them, so
// generated and read parameters can go through the same formatting calls. The metatype declaration
// lets QtTest carry a TypedDeclaration as a data-table column.
Q_DECLARE_METATYPE(qm::core::TypedDeclaration)

using namespace qm;
using namespace qm::objects;
namespace FieldType = fb::FieldType;

namespace {

// Builds a column type from raw catalogue-style numbers; byteLength is set to four bytes per
// character, so type(VarChar, 0, 0, 0, 20) gives 20 characters and 80 bytes, and tests that check
// lengths can tell characters from bytes.
core::ColumnType type(int fieldType, int subType = 0, int precision = 0, int scale = 0, int chars = 0,
                      int segment = 0) {
    core::ColumnType t;
    t.fieldType = fieldType;
    t.subType = subType;
    t.precision = precision;
    t.scale = scale;
    t.characterLength = chars;
    t.byteLength = chars * 4;
    t.segmentLength = segment;
    return t;
}

// Wraps a declaration as a parameter, deriving typeName with the Domain naming variant and length
// from the type's own size(), as a metadata read would.
ProcedureParameter parameter(const QString& name, const core::TypedDeclaration& d) {
    ProcedureParameter p;
    p.name = name;
    p.declaration = d;
    p.typeName = core::columnTypeName(d.type, core::TypeNameVariant::Domain);
    p.length = d.type.size();
    return p;
}

// A parameter with no domain or explicit set; the database default set is UTF8 here, so any UTF8
// column stays out of the declaration text.
ProcedureParameter plain(const QString& name, const core::ColumnType& t) {
    core::TypedDeclaration d;
    d.type = t;
    d.defaultCharacterSet = QStringLiteral("UTF8");
    return parameter(name, d);
}

} // namespace

// Each pair of slots X_data and X is a QtTest data-driven test: the _data slot adds one row per
// case and X runs once per row, reading the columns with QFETCH.
class TestObjectsDdl : public QObject {
    Q_OBJECT
private slots:
    void parameterDeclarations_data();
    void parameterDeclarations();
    void procedureTexts();
    void editedParameterType();
    void procedureCalls();
    void functionAndPackageTexts();
    void numberLiterals_data();
    void numberLiterals();
    void triggerCodes_data();
    void triggerCodes();
    void triggerStatements();
    void triggerDdlTab();
    void viewTexts();
    void readsProcedureParameters();
    void readsViewAndTrigger();
};

void TestObjectsDdl::parameterDeclarations_data() {
    QTest::addColumn<core::TypedDeclaration>("declaration");
    QTest::addColumn<QString>("expected");
    // Starts from a bare type with UTF8 as the database default set, then lets each row change
    // only the fields it tests.
    const auto with = [](const core::ColumnType& t, auto change) {
        core::TypedDeclaration d;
        d.type = t;
        d.defaultCharacterSet = QStringLiteral("UTF8");
        change(d);
        return d;
    };
    const auto none = [](core::TypedDeclaration&) {};
    QTest::newRow("integer") << with(type(FieldType::Integer), none) << "INTEGER";
    QTest::newRow("numeric(18,4) as bigint")
        << with(type(FieldType::BigInt, 1, 18, -4), none) << "NUMERIC(18,4)";
    QTest::newRow("decimal(9,2) as integer")
        << with(type(FieldType::Integer, 2, 9, -2), none) << "DECIMAL(9,2)";
    QTest::newRow("numeric(4,1) as smallint")
        << with(type(FieldType::SmallInt, 1, 4, -1), none) << "NUMERIC(4,1)";
    QTest::newRow("boolean") << with(type(FieldType::Boolean), none) << "BOOLEAN";
    QTest::newRow("varchar in characters")
        << with(type(FieldType::VarChar, 0, 0, 0, 20), none) << "VARCHAR(20)";
    // The declared set equals the database default, so no CHARACTER SET clause is expected.
    QTest::newRow("database's character set not repeated")
        << with(type(FieldType::VarChar, 0, 0, 0, 20), [](auto& d) { d.characterSet = "UTF8"; })
        << "VARCHAR(20)";
    QTest::newRow("character set and collation") << with(type(FieldType::VarChar, 0, 0, 0, 10), [](auto& d) {
        d.characterSet = "ISO8859_1";
        d.collation = "PT_BR";
    }) << "VARCHAR(10) CHARACTER SET ISO8859_1 COLLATE PT_BR";
    QTest::newRow("text blob with set and segment")
        << with(type(FieldType::Blob, 1, 0, 0, 0, 400), [](auto& d) { d.characterSet = "WIN1252"; })
        << "BLOB SUB_TYPE 1 SEGMENT SIZE 400 CHARACTER SET WIN1252";
    // A domain alone prints just the domain name; the type, which the domain already fixes, is not
    // written out.
    QTest::newRow("domain") << with(type(FieldType::VarChar, 0, 0, 0, 40), [](auto& d) {
        d.domain = "D_NOME";
    }) << "D_NOME";
    QTest::newRow("type of domain, own collation, not null") << with(type(FieldType::VarChar, 0, 0, 0, 40),
                                                                     [](auto& d) {
                                                                         d.domain = "D_NOME";
                                                                         d.typeOf = true;
                                                                         d.notNull = true;
                                                                         d.collation = "WIN_PTBR";
                                                                     })
                                                             << "TYPE OF D_NOME NOT NULL COLLATE WIN_PTBR";
    // The collation here comes from the column itself, so the expected text has no COLLATE clause;
    // the lowercase accented column name is quoted while ITENS is not.
    QTest::newRow("type of column, quoted") << with(type(FieldType::VarChar, 0, 0, 0, 10), [](auto& d) {
        d.typeOf = true;
        d.typeOfRelation = "ITENS";
        d.typeOfColumn = "Minúsculo";
        d.collation = "PT_BR"; // the column's, which it brings along
    }) << "TYPE OF COLUMN ITENS.\"Minúsculo\"";
    // The stored default text is appended as it is, so both "= 1.5" and "DEFAULT 0 -- zero" forms
    // survive unchanged.
    QTest::newRow("default as stored")
        << with(type(FieldType::BigInt, 1, 18, -4), [](auto& d) { d.defaultSource = "= 1.5"; })
        << "NUMERIC(18,4) = 1.5";
    QTest::newRow("not null before default") << with(type(FieldType::Integer), [](auto& d) {
        d.notNull = true;
        d.defaultSource = "DEFAULT 0 -- zero";
    }) << "INTEGER NOT NULL DEFAULT 0 -- zero";
}

void TestObjectsDdl::parameterDeclarations() {
    QFETCH(core::TypedDeclaration, declaration);
    QFETCH(QString, expected);
    // Checks only the pure formatting function; no database is involved.
    QCOMPARE(core::parameterDeclaration(declaration), expected);
}

void TestObjectsDdl::procedureTexts() {
    // Neither inputs nor outputs: no " (", no "returns ".
    QCOMPARE(generateProcedureDdl("P_NADA", {}, {}, "BEGIN\r\nEND"),
             (QStringList{"SET TERM ^ ;", "", "", "CREATE PROCEDURE P_NADA", "as", "BEGIN\r\nEND^",
                          "SET TERM ; ^"}));
    // The ALTER form joins its parts with CRLF and has no SET TERM lines or "^" terminator, unlike
    // the generated script above.
    QCOMPARE(alterProcedureStatement("P_NADA", {}, {}, "BEGIN END"),
             "ALTER PROCEDURE P_NADA\r\nas\r\nBEGIN END");

    // Inputs only; a default that ends in a line comment is closed before the ")" and the body's last
    // comment before the "^".
    core::TypedDeclaration commented;
    commented.type = type(FieldType::Integer);
    commented.defaultSource = "DEFAULT 0 -- zero";
    // A from plain() gives NUMERIC(18,4) built from BigInt, subtype 1 and scale -4; B carries a
    // default ending in a line comment.
    const std::vector<ProcedureParameter> inputs{plain("A", type(FieldType::BigInt, 1, 18, -4)),
                                                 parameter("B", commented)};
    QCOMPARE(
        generateProcedureDdl("P", inputs, {}, "BEGIN END -- fim"),
        (QStringList{"SET TERM ^ ;", "", "", "CREATE PROCEDURE P", " (", "    A NUMERIC(18,4),",
                     "    B INTEGER DEFAULT 0 -- zero\r\n)", "as", "BEGIN END -- fim\r\n^", "SET TERM ; ^"}));

    // Both lists; quoted names; the last VARCHAR line ends in two parentheses.
    const std::vector<ProcedureParameter> outputs{plain("valor", type(FieldType::Integer)),
                                                  plain("AMOUNT", type(FieldType::VarChar, 0, 0, 0, 20))};
    // Lowercase names such as p_x and valor are quoted and uppercase ones are not; the input and
    // output lists each close with ")" on their last line.
    QCOMPARE(
        alterProcedureStatement("p_x", {plain("N", type(FieldType::Boolean))}, outputs, "BEGIN SUSPEND; END"),
        "ALTER PROCEDURE \"p_x\"\r\n (\r\n    N BOOLEAN)\r\nreturns \r\n(\r\n    \"valor\" INTEGER,\r\n"
        "    AMOUNT VARCHAR(20))\r\nas\r\nBEGIN SUSPEND; END");
}

void TestObjectsDdl::editedParameterType() {
    // Before any edit, an INTEGER parameter is expected to show size "0".
    ProcedureParameter p = plain("TOTAL", type(FieldType::Integer));
    QCOMPARE(p.sizeText(), "0");
    p.typeName = "NUMERIC";
    p.precision = 15;
    p.scale = 2;
    // With typeEdited set, typeText and sizeText are expected to come from the edited typeName,
    // precision and scale (15 and 2) rather than from the stored declaration.
    p.typeEdited = true;
    QCOMPARE(p.typeText(), "NUMERIC(15,2)");
    QCOMPARE(p.sizeText(), "15,2");
    // parameterLines indents every line by four spaces, ends each line but the last with ",", and
    // closes the last with ")".
    QCOMPARE(parameterLines({p, plain("X", type(FieldType::Date))}),
             (QStringList{"    TOTAL NUMERIC(15,2),", "    X DATE)"}));
    // The free-standing formatter takes a type name, length, precision and scale; VARCHAR with
    // length 20 gives VARCHAR(20).
    QCOMPARE(procedureTypeText("VARCHAR", 20, 0, 0), "VARCHAR(20)");
}

void TestObjectsDdl::procedureCalls() {
    // A selectable procedure with no arguments is selected from without brackets.
    QCOMPARE(procedureCall("GET_TOTALS", ProcedureKind::Selectable, {}),
             "SELECT GET_TOTALS.* FROM GET_TOTALS");
    // Arguments go one per CRLF-separated line; the date becomes a quoted month/day/year literal
    // and an empty text becomes NULL.
    QCOMPARE(
        procedureCall("P", ProcedureKind::Selectable, {dateLiteral(QDate(2009, 12, 31)), textLiteral({})}),
        "SELECT P.* FROM P(\r\n'12/31/2009',\r\nNULL)");
    // The apostrophe in O'Brien is doubled inside the quoted literal.
    QCOMPARE(procedureCall("P_EXEC", ProcedureKind::Executable, {"2", textLiteral("O'Brien")}),
             "EXECUTE PROCEDURE P_EXEC(\r\n2,\r\n'O''Brien')");
    QCOMPARE(procedureCall("p", ProcedureKind::Executable, {}), "EXECUTE PROCEDURE \"p\"");
    // A function keeps its brackets without arguments.
    QCOMPARE(procedureCall("F", ProcedureKind::Function, {}), "SELECT F() FROM RDB$DATABASE");
    QCOMPARE(procedureCall("f", ProcedureKind::Function, {"1", "NULL"}),
             "SELECT \"f\"(\r\n1,\r\nNULL) FROM RDB$DATABASE");
}

void TestObjectsDdl::functionAndPackageTexts() {
    FunctionDefinition d;
    d.found = true;
    // The return value is a nameless parameter, so plain() receives an empty name.
    d.returns = plain({}, type(FieldType::VarChar, 0, 0, 0, 20));
    d.returns.declaration.defaultCharacterSet = "UTF8";
    QCOMPARE(alterFunctionStatement("F", d, "BEGIN RETURN 'x'; END"),
             "ALTER FUNCTION F\r\nRETURNS VARCHAR(20)\r\nAS\r\nBEGIN RETURN 'x'; END");
    d.arguments = {plain("A", type(FieldType::Integer)), plain("b", type(FieldType::BigInt, 1, 18, -2))};
    d.deterministic = true;
    // The header quotes the lowercase function name and argument b, closes the argument list with
    // ")" and puts DETERMINISTIC on its own line after RETURNS.
    QCOMPARE(functionHeader("f", d), (QStringList{"\"f\" (", "    A INTEGER,", "    \"b\" NUMERIC(18,2))",
                                                  "RETURNS VARCHAR(20)", "DETERMINISTIC"}));
    // A body ending in a line comment is closed before the terminator.
    QCOMPARE(generateFunctionDdl("F", d, "BEGIN RETURN 'x'; END -- fim").mid(7),
             (QStringList{"AS", "BEGIN RETURN 'x'; END -- fim\r\n^", "", "SET TERM ; ^"}));

    // The header is altered in place while the body is recreated, each ending with "^" inside one
    // SET TERM block; the body's closing line comment is pushed onto its own line before "^".
    QCOMPARE(savePackageScript("PK", "BEGIN END", "BEGIN END -- corpo"),
             "SET TERM ^ ;\r\n\r\nALTER PACKAGE PK AS\r\nBEGIN END^\r\n\r\n"
             "RECREATE PACKAGE BODY PK AS\r\nBEGIN END -- corpo\r\n^\r\n\r\nSET TERM ; ^");
    // Without a body only the header is saved.
    QCOMPARE(savePackageScript("pk", "BEGIN END", "  "),
             "SET TERM ^ ;\r\n\r\nALTER PACKAGE \"pk\" AS\r\nBEGIN END^\r\n\r\nSET TERM ; ^");
}

void TestObjectsDdl::numberLiterals_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("point");
    // Each row gives the input text, the group and decimal characters of the locale, and the
    // literal expected back.
    QTest::addColumn<QString>("expected"); // "!" for refused
    // Group dots are dropped and the comma becomes the point: "1.234,50" gives "1234.50".
    QTest::newRow("pt_BR grouped") << "1.234,50"
                                   << "."
                                   << ","
                                   << "1234.50";
    QTest::newRow("en grouped") << "1,234.50"
                                << ","
                                << "."
                                << "1234.50";
    QTest::newRow("negative") << "-12,5"
                              << "."
                              << ","
                              << "-12.5";
    // Blank text becomes the SQL NULL keyword rather than being refused.
    QTest::newRow("empty is null") << "  "
                                   << "."
                                   << ","
                                   << "NULL";
    // Text that is not a number is refused, so none of it can reach the generated call.
    QTest::newRow("not a number") << "1; DROP TABLE T"
                                  << "."
                                  << ","
                                  << "!";
    // With "," as the decimal character, "1,2,3" holds two of them and is refused.
    QTest::newRow("two points") << "1,2,3"
                                << "."
                                << ","
                                << "!";
}

void TestObjectsDdl::numberLiterals() {
    QFETCH(QString, text);
    QFETCH(QString, group);
    QFETCH(QString, point);
    QFETCH(QString, expected);
    // Only the first character of each locale column is passed; a refused text comes back as an
    // empty optional and is compared as "!".
    const std::optional<QString> literal = numberLiteral(text, group.at(0), point.at(0));
    QCOMPARE(literal.value_or("!"), expected);
}

void TestObjectsDdl::triggerCodes_data() {
    QTest::addColumn<qint64>("code");
    // The form column is either "-" or a moment letter followed by I, U and D boxes, with "-" for
    // each unticked box.
    QTest::addColumn<QString>("form"); // moment and boxes the form shows, "-" when it leaves them
    QTest::addColumn<QString>("typeText");
    QTest::newRow("1") << qint64(1) << "B I--"
                       << " BEFORE INSERT ";
    QTest::newRow("4") << qint64(4) << "A -U-"
                       << " AFTER UPDATE ";
    QTest::newRow("6") << qint64(6) << "A --D"
                       << " AFTER DELETE ";
    QTest::newRow("17") << qint64(17) << "B IU-"
                        << " BEFORE INSERT OR UPDATE ";
    QTest::newRow("26") << qint64(26) << "A I-D"
                        << " AFTER INSERT OR DELETE ";
    QTest::newRow("27") << qint64(27) << "B -UD"
                        << " BEFORE UPDATE OR DELETE ";
    QTest::newRow("114") << qint64(114) << "A IUD"
                         << " AFTER INSERT OR UPDATE OR DELETE ";
    // Events written in another order: the form leaves it, the script keeps the order.
    QTest::newRow("11") << qint64(11) << "-"
                        << " BEFORE UPDATE OR INSERT ";
    // Database-level triggers have no insert, update or delete boxes, so the form leaves them.
    QTest::newRow("on connect") << qint64(8192) << "-"
                                << " ON CONNECT ";
    QTest::newRow("on transaction commit") << qint64(8195) << "-"
                                           << " ON TRANSACTION COMMIT ";
    // DDL triggers, with the codes the server stores for them.
    QTest::newRow("before create table") << qint64(16386) << "-"
                                         << " BEFORE CREATE TABLE ";
    QTest::newRow("after create table") << qint64(16387) << "-"
                                        << " AFTER CREATE TABLE ";
    QTest::newRow("two events, in event order") << qint64(2113538) << "-"
                                                << " BEFORE CREATE TABLE OR DROP VIEW ";
    QTest::newRow("create function") << qint64(16512) << "-"
                                     << " BEFORE CREATE FUNCTION ";
    QTest::newRow("create exception") << qint64(81920) << "-"
                                      << " BEFORE CREATE EXCEPTION ";
    QTest::newRow("drop mapping") << qint64(140737488371712) << "-"
                                  << " BEFORE DROP MAPPING ";
    QTest::newRow("create package body") << qint64(8796093038592) << "-"
                                         << " BEFORE CREATE PACKAGE BODY ";
    QTest::newRow("any, before") << qint64(9223372036854767614) << "-"
                                 << " BEFORE ANY DDL STATEMENT ";
    QTest::newRow("any, after") << qint64(9223372036854767615) << "-"
                                << " AFTER ANY DDL STATEMENT ";
}

void TestObjectsDdl::triggerCodes() {
    QFETCH(qint64, code);
    QFETCH(QString, form);
    QFETCH(QString, typeText);
    // formEvents gives an empty optional for any code the form cannot show, which becomes "-" in
    // the comparison string.
    const std::optional<TriggerEvents> e = formEvents(code);
    const QString shown = e ? QString(e->after ? "A " : "B ") + (e->insert ? "I" : "-") +
                                  (e->update ? "U" : "-") + (e->deleting ? "D" : "-")
                            : QString("-");
    QCOMPARE(shown, form);
    QCOMPARE(triggerTypeText(code), typeText);
    // For codes the form can show, eventCode is expected to rebuild the same code from the ticked
    // boxes and an after flag of 1 or 0; a refused combination would give 0 and fail the
    // comparison.
    if (e) // the form gives the code back
        QCOMPARE(qint64(eventCode(e->insert, e->update, e->deleting, e->after ? 1 : 0).value_or(0)), code);
}

void TestObjectsDdl::triggerStatements() {
    TriggerForm f;
    f.objectName = "T_BI";
    // In edit mode the statement names the trigger from objectName, so this rename is expected to
    // have no effect.
    f.name = "RENAMED"; // not used in edit mode
    f.position = "7";
    f.active = true;
    f.moment = "AFTER";
    f.insert = f.update = f.deleting = true;
    f.body = "AS\r\nBEGIN\r\nEND";
    // The active flag, moment, events joined by " OR " and lowercase "position" share one line,
    // and the body ends with ";".
    QCOMPARE(
        saveTriggerStatement(f),
        "ALTER TRIGGER T_BI\r\nACTIVE AFTER INSERT OR UPDATE OR DELETE position 7\r\nAS\r\nBEGIN\r\nEND;");
    QCOMPARE(saveTriggerCaption(f), "EDITAR AUTOMATISMO T_BI");
    // The kind and events of a new trigger never reach an existing one.
    f.kind = TriggerKind::Ddl;
    f.ddlEvents = {"CREATE TABLE"};
    f.anyDdl = true;
    // Both calls must leave out the DDL kind and its event, since an ALTER built from an edit form
    // may not change the trigger's events to DDL ones.
    QVERIFY(!saveTriggerStatement(f).contains("DDL") && !saveTriggerStatement(f).contains("CREATE TABLE"));
    f.active = false;
    f.moment.clear(); // a type the form does not show: the trigger keeps its own
    f.insert = f.update = f.deleting = false;
    f.body = "AS BEGIN END -- fim";
    // With no moment and no boxes, the statement keeps just INACTIVE and the position; the body's
    // closing line comment gets a CRLF before ";".
    QCOMPARE(saveTriggerStatement(f),
             "ALTER TRIGGER T_BI\r\nINACTIVE position 7\r\nAS BEGIN END -- fim\r\n;");

    // A new trigger names its table with FOR; with active left at its default, the expected
    // statement reads INACTIVE.
    TriggerForm c;
    c.createMode = true;
    c.name = "NEW_TRG";
    c.table = "T";
    c.position = "5";
    c.moment = "BEFORE";
    c.insert = true;
    // The default body is built from newTriggerBody's lines joined with CRLF.
    c.body = newTriggerBody().join("\r\n");
    QCOMPARE(saveTriggerStatement(c), "CREATE TRIGGER NEW_TRG FOR T\r\nINACTIVE BEFORE INSERT position 5\r\n"
                                      "AS\r\nbegin\r\n/* Texto do Automatismo */\r\nend;");
    QCOMPARE(saveTriggerCaption(c), "CRIAR AUTOMATISMO NEW_TRG");
}

void TestObjectsDdl::triggerDdlTab() {
    TriggerRow row;
    row.found = true;
    row.relation = "ITENS";
    // The same code 114 that triggerCodes expects to read as AFTER INSERT OR UPDATE OR DELETE.
    row.type = 114;
    row.sequence = 3;
    row.source = "AS BEGIN END -- fim";
    row.inactive = 0;
    const QStringList lines = generateTriggerDdl("T_LOG", row, QDateTime(QDate(2024, 1, 2), QTime(3, 4)));
    QCOMPARE(lines.size(), 13);
    QVERIFY(lines[1].startsWith("/****  Gerado por Quillmarsh em "));
    QCOMPARE(lines.mid(3), (QStringList{"", "SET TERM ^ ;", "", "CREATE TRIGGER T_LOG FOR ITENS", "ACTIVE",
                                        " AFTER INSERT OR UPDATE OR DELETE ", " position 3",
                                        "AS BEGIN END -- fim\r\n^", "", "SET TERM ; ^"}));
    // A NULL flag reads INACTIVE; a database trigger has no table.
    row.inactive.reset();
    row.relation.clear();
    row.type = 8192;
    const QStringList db = generateTriggerDdl("T_CON", row, QDateTime::currentDateTime());
    QCOMPARE(db.mid(6, 3), (QStringList{"CREATE TRIGGER T_CON", "INACTIVE", " ON CONNECT "}));
}

void TestObjectsDdl::viewTexts() {
    // Column names go one per line with five spaces of indent, the last closing the bracket; the
    // script ends with a lone ";".
    QCOMPARE(viewDdl("V", {"A"}, "SELECT A FROM T"),
             (QStringList{"CREATE VIEW V(", "     A)", "AS", "SELECT A FROM T", ";"}));
    // An empty query leaves nothing between AS and ";".
    QCOMPARE(viewDdl("v", {"A", "código"}, {}),
             (QStringList{"CREATE VIEW \"v\"(", "     A,", "     \"código\")", "AS", ";"}));
    QCOMPARE(viewDdl("V", {"A"}, "SELECT A FROM T -- fim"),
             (QStringList{"CREATE VIEW V(", "     A)", "AS", "SELECT A FROM T -- fim\r\n", ";"}));
    // The trailing ";" and the whitespace before it are removed and CREATE VIEW becomes CREATE OR
    // ALTER VIEW.
    QCOMPARE(saveViewStatement("CREATE VIEW V(\r\n     A)\r\nAS\r\nSELECT 1 FROM T\r\n;"),
             "CREATE OR ALTER VIEW V(\r\n     A)\r\nAS\r\nSELECT 1 FROM T");
    // Leading comments and indentation stay; the keyword is matched without regard to case or
    // spacing and written back in upper case.
    QCOMPARE(saveViewStatement("/* v */ -- x\r\n  create   view V AS SELECT 1 A FROM T;  \r\n"),
             "/* v */ -- x\r\n  CREATE OR ALTER VIEW V AS SELECT 1 A FROM T");
    // A ";" inside a closing "--" comment is the comment's; one after it is the terminator.
    QCOMPARE(saveViewStatement("CREATE VIEW V AS SELECT 1 A FROM T -- fim;"),
             "CREATE OR ALTER VIEW V AS SELECT 1 A FROM T -- fim;");
    QCOMPARE(saveViewStatement("CREATE VIEW V AS SELECT 1 A FROM T -- fim\r\n;"),
             "CREATE OR ALTER VIEW V AS SELECT 1 A FROM T -- fim");
    // A statement that is already ALTER VIEW, or whose word is VIEWS rather than VIEW, is returned
    // unchanged.
    QCOMPARE(saveViewStatement("ALTER VIEW V AS SELECT 1 A FROM T"), "ALTER VIEW V AS SELECT 1 A FROM T");
    QCOMPARE(saveViewStatement("CREATE VIEWS"), "CREATE VIEWS");
}

void TestObjectsDdl::readsProcedureParameters() {
    test::TestDb db;
    // The procedure P covers each declaration form the formatter knows: plain, TYPE OF a domain, a
    // domain with its own collation, TYPE OF COLUMN, an explicit set with collation, NOT NULL and
    // a stored default.
    db.exec({"CREATE DOMAIN D_NOME AS VARCHAR(40) CHARACTER SET WIN1252 COLLATE PXW_INTL",
             "CREATE TABLE T (OBS VARCHAR(10) CHARACTER SET ISO8859_1 COLLATE PT_BR, N INTEGER)",
             "CREATE PROCEDURE P (Z INTEGER, A TYPE OF D_NOME, B D_NOME COLLATE WIN_PTBR, C TYPE OF COLUMN "
             "T.OBS, "
             "D VARCHAR(10) CHARACTER SET ISO8859_1 COLLATE PT_BR, E VARCHAR(5) NOT NULL, "
             "F NUMERIC(18,4) = 1.5) RETURNS (R BOOLEAN, S VARCHAR(3) COLLATE UNICODE_CI) "
             "AS BEGIN SELECT N FROM T INTO :Z; SUSPEND; END",
             "CREATE PROCEDURE X (N INTEGER) RETURNS (M INTEGER) AS BEGIN M = N; END"});
    // All reads below share this one transaction on the scratch database.
    fb::Transaction tr(db.attachment());
    ProcedureMetadata meta(tr, "P");
    // Argument 0 asks for the input parameters and 1 for the outputs.
    const std::vector<ProcedureParameter> in = meta.parameters(0);
    QStringList lines = parameterLines(in);
    QCOMPARE(lines, (QStringList{"    Z INTEGER,", "    A TYPE OF D_NOME,", "    B D_NOME COLLATE WIN_PTBR,",
                                 "    C TYPE OF COLUMN T.OBS,",
                                 "    D VARCHAR(10) CHARACTER SET ISO8859_1 COLLATE PT_BR,",
                                 "    E VARCHAR(5) NOT NULL,", "    F NUMERIC(18,4) = 1.5)"}));
    QCOMPARE(in[6].typeName, "NUMERIC");
    QCOMPARE(in[6].precisionText() + "," + in[6].scaleText(), "18,4");
    // D is VARCHAR(10), so the length shown is 10 characters even though the database stores the
    // byte length.
    QCOMPARE(in[4].lengthText(), "10"); // characters, not bytes
    QCOMPARE(parameterLines(meta.parameters(1)),
             (QStringList{"    R BOOLEAN,", "    S VARCHAR(3) COLLATE UNICODE_CI)"}));
    const ProcedureSource source = meta.source();
    QVERIFY(source.found);
    QCOMPARE(source.kind, ProcedureKind::Selectable);
    QVERIFY(source.text.startsWith("BEGIN SELECT"));
    // P uses table T twice, reading N in its body and taking OBS through TYPE OF COLUMN, and both
    // are expected in a single dependency with the field names joined by commas.
    const std::vector<ProcedureDependency> deps = meta.dependencies();
    QCOMPARE(deps.size(), size_t(1));
    QCOMPARE(deps[0].object, "T");
    QCOMPARE(deps[0].fields, "N,OBS");
    // X has no SUSPEND and is expected to read as Executable, while P, which has one, reads as
    // Selectable; a procedure that does not exist reports found as false.
    QCOMPARE(ProcedureMetadata(tr, "X").source().kind, ProcedureKind::Executable);
    QVERIFY(!ProcedureMetadata(tr, "NONE").source().found);
}

void TestObjectsDdl::readsViewAndTrigger() {
    test::TestDb db;
    // A view column is NOT NULL through its domain: the view's own columns carry no flag.
    db.exec({"CREATE DOMAIN D_ID INTEGER NOT NULL",
             "CREATE TABLE T (A D_ID, B VARCHAR(10), C NUMERIC(9,2), D DOUBLE PRECISION)",
             "CREATE VIEW V (B, A, C, D) AS SELECT B, A, C, D FROM T",
             "CREATE TRIGGER TR FOR T ACTIVE AFTER UPDATE OR DELETE POSITION 4 AS BEGIN END"});
    fb::Transaction tr(db.attachment());
    ViewMetadata view(tr, "V");
    // The view's columns come back in their declared order, B before A, not in the table's order.
    QCOMPARE(view.LoadViewDDL(), (QStringList{"CREATE VIEW V(", "     B,", "     A,", "     C,", "     D)",
                                              "AS", "SELECT B, A, C, D FROM T", ";"}));
    const std::vector<ViewField> fields = view.LoadViewFields();
    QCOMPARE(fields.size(), size_t(4));
    QCOMPARE(fields[1].name, "A");
    // A is expected to be NOT NULL through its domain D_ID, since the view's own column carries no
    // such flag.
    QVERIFY(fields[1].notNull);
    QCOMPARE(fields[0].sizeText(), "10");
    QCOMPARE(fields[2].typeName, "NUMERIC");
    // The DOUBLE PRECISION column is expected to read back with typeName DOUBLE.
    QCOMPARE(fields[3].typeName, "DOUBLE");
    const TriggerRow row = TriggerMetadata(tr).LoadTrigger("TR");
    QVERIFY(row.found);
    QCOMPARE(row.relation, "T");
    QCOMPARE(row.type, 28);
    QCOMPARE(row.sequence, 4);
    // value_or(-1) tells a missing flag apart from an active trigger's 0.
    QCOMPARE(row.inactive.value_or(-1), 0);
    QVERIFY(TriggerMetadata(tr).objectNames().contains("TR"));
}

// Runs the tests without a GUI application object, since no window is built.
QTEST_GUILESS_MAIN(TestObjectsDdl)
#include "tst_objectsddl.moc"
