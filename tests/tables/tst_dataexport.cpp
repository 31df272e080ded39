/*
 * Checks how query rows become INSERT or UPDATE script text, from the text of one statement up to
 * whole tables written to a script or a file. ExportOptions carries the statement kind, the target
 * table and one ExportField per column, whose insert, update and where flags choose where each
 * column appears. The single-statement and option-check cases need no database. The other cases
 * build tables in test databases, take the field list from a prepared query, export through
 * exportRows or exportToFile, and compare the text, the file or the rows that running the script
 * produces.
 */
#include "fb/Error.h"
#include "fb/Statement.h"
#include "sqltools/ScriptExecutor.h"
#include "sqltools/TCampos.h"
#include "support/TestDb.h"
#include "tables/DataExport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace qm::tables;
using fb::Value;

// Registering these types lets QTest::addColumn and QFETCH carry them as data columns.
Q_DECLARE_METATYPE(ExportOptions)
Q_DECLARE_METATYPE(std::vector<fb::Value>)

namespace {

// A table of every type the program reads, with a name and columns that need quotes.
const QString EveryType = QStringLiteral(
    "CREATE TABLE \"Every Type\" (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, I INTEGER, B BIGINT, "
    "N NUMERIC(18,4), D DECIMAL(9,2), N4 NUMERIC(4,3), F FLOAT, DP DOUBLE PRECISION, DT DATE, TM TIME, "
    "TS TIMESTAMP, BO BOOLEAN, C CHAR(5), V VARCHAR(60), VW VARCHAR(20) CHARACTER SET WIN1252, "
    "VN VARCHAR(10) CHARACTER SET NONE, VO VARCHAR(8) CHARACTER SET OCTETS, TB BLOB SUB_TYPE TEXT, "
    "TW BLOB SUB_TYPE TEXT CHARACTER SET WIN1252, BB BLOB SUB_TYPE BINARY, \"Mixed Col\" VARCHAR(10), "
    "\"DATE\" DATE)");

// Three rows in the column order of EveryType, each with 23 values to match the 23 placeholders in
// fill: the first holds extremes and text with quotes and accents, the second is NULL everywhere
// but ID, the third holds zeros, empty strings and long texts and blobs.
std::vector<std::vector<Value>> everyTypeRows() {
    // Both helpers dereference the parse result, so each literal must parse.
    const auto ts = [](const char* t) { return Value(*fb::Timestamp::parse(QString::fromLatin1(t))); };
    const auto date = [](const char* t) { return Value(*fb::Date::parse(QString::fromLatin1(t))); };
    // Byte i is i * 13 cut to a char, and 13 shares no factor with 256, so the first 256 bytes
    // hold every byte value once; for example, i = 20 gives 260, stored as 4.
    QByteArray binary(5000, 0);
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 13);
    // Semicolons, both quote kinds, comment markers, a SET TERM line and both \n and \r\n breaks,
    // all of which must survive as data when the script is run.
    const QString tricky = QStringLiteral("a;b 'c' \"d\" -- e /* f */\nSET TERM ^ ;\r\nfim;");
    return {
        {1,
         -32768,
         int64_t(2147483647),
         std::numeric_limits<int64_t>::min(),
         Value(fb::Decimal{123456, -4}),
         Value(fb::Decimal{-12345, -2}),
         Value(fb::Decimal{9999, -3}),
         3.14,
         1.0 / 3,
         date("0001-01-01"),
         Value(fb::Time::fromParts(23, 59, 59, 9999)),
         ts("2024-01-02 03:04:05.6789"),
         true,
         "é'   ",
         "O'Hara; --",
         "café €",
         "ação",
         Value(QByteArray("\x00\xff'", 3)),
         tricky,
         "coração",
         binary,
         "x",
         date("9999-12-31")},
        {2,       Value(), Value(), Value(), Value(), Value(), Value(), Value(),
         Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(),
         Value(), Value(), Value(), Value(), Value(), Value(), Value()},
        {3,
         0,
         int64_t(-1),
         int64_t(9007199254740993LL),
         Value(fb::Decimal{std::numeric_limits<int64_t>::max(), -4}),
         Value(fb::Decimal{0, -2}),
         Value(fb::Decimal{-1, -3}),
         -1.5e-30,
         std::numeric_limits<double>::max(),
         date("2024-02-29"),
         Value(fb::Time::fromParts(0, 0, 0, 1)),
         ts("1858-11-17 00:00:00.0001"),
         false,
         "",
         "",
         "",
         "",
         Value(QByteArray("")),
         QString(20000, u'ã') + tricky,
         "",
         QByteArray(40000, '\x7f'),
         "",
         date("2000-01-01")},
    };
}

// Every row goes in through one prepared statement in a single transaction, committed once at the
// end.
void fill(fb::Attachment& attachment, const std::vector<std::vector<Value>>& rows) {
    fb::Transaction tr(attachment);
    fb::Statement insert(tr);
    insert.prepare(
        QStringLiteral("INSERT INTO \"Every Type\" VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const auto& row : rows)
        insert.execute(row);
    tr.commit();
}

// A value for a failure message: its start, line breaks made visible.
QString shown(const Value& value) {
    // Cuts to 80 characters before escaping, so long texts in a failure message do not swamp it.
    return value.toString()
        .left(80)
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\n', QStringLiteral("\\n"));
}

// Reads all rows in a fresh transaction, which is never committed because it only selects.
std::vector<std::vector<Value>> rowsOf(fb::Attachment& attachment, const QString& sql) {
    fb::Transaction tr(attachment);
    fb::Statement select(tr);
    select.prepare(sql);
    select.execute();
    std::vector<std::vector<Value>> rows;
    while (select.fetch())
        rows.push_back(select.row());
    return rows;
}

// The field list of a query as the SQL editor hands it over.
std::vector<ExportField> fieldsOf(fb::Attachment& attachment, const QString& sql) {
    fb::Transaction tr(attachment);
    fb::Statement select(tr);
    select.prepare(sql);
    return exportFieldList(qm::sqltools::resultColumnDescriptors(select.columns()));
}

// NOME reads the second value of a row through index 1, and ID keeps the default index. The
// problems test relies on insert and update starting true and where starting false.
std::vector<ExportField> twoFields() {
    std::vector<ExportField> fields(2);
    fields[0].name = QStringLiteral("ID");
    fields[1].name = QStringLiteral("NOME");
    fields[1].index = 1;
    return fields;
}

// Each piece handed to the sink is appended, so the result is the whole script decoded from UTF-8.
QString script(fb::Attachment& attachment, const QString& sql, const ExportOptions& options) {
    std::string text;
    fb::Transaction tr(attachment);
    exportRows(tr, sql, {}, options, [&](const std::string& piece) { text += piece; });
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

class TestDataExport : public QObject {
    Q_OBJECT
private slots:
    void statements_data();
    void statements();
    void problems();
    void fieldList();
    void everyTypeRoundTrip_data();
    void everyTypeRoundTrip();
    void manyRowsToAFile();
    void fileErrorsComeFirst();
};

// Each case gives options, one row and the exact text. INSERT ends in ';' with no line break,
// while UPDATE breaks lines with a lone \r, indents each SET item by four spaces and ends with \r.
void TestDataExport::statements_data() {
    QTest::addColumn<ExportOptions>("options");
    QTest::addColumn<std::vector<Value>>("row");
    QTest::addColumn<QString>("statement");
    // The aggregate order is kind, table, then fields.
    ExportOptions insert{ExportKind::Insert, QStringLiteral("T"), twoFields()};
    QTest::newRow("insert") << insert << std::vector<Value>{7, "O'Hara"}
                            << "INSERT INTO T (ID, NOME) VALUES (7, 'O''Hara');";
    ExportOptions notFirst = insert;
    // A field with insert off leaves out both its name and its value, so only NOME's NULL remains.
    notFirst.fields[0].insert = false;
    QTest::newRow("insert without the first column, a null")
        << notFirst << std::vector<Value>{7, Value()} << "INSERT INTO T (NOME) VALUES (NULL);";
    ExportOptions quoted = insert;
    quoted.table = QStringLiteral("Order Lines");
    // DATE is a reserved word and Nome has lower case, so both are quoted. Decimal{123450, -2} is
    // written as 1234.50, keeping both decimal digits.
    quoted.fields[0].name = QStringLiteral("DATE");
    quoted.fields[1].name = QStringLiteral("Nome");
    QTest::newRow("names quoted where they must be")
        << quoted
        << std::vector<Value>{Value(*fb::Date::parse(u"2024-01-02")), Value(fb::Decimal{123450, -2})}
        << "INSERT INTO \"Order Lines\" (\"DATE\", \"Nome\") VALUES (DATE '2024-01-02', 1234.50);";
    ExportOptions written = insert;
    // A table name that already carries quotes is written as given, not quoted again.
    written.table = QStringLiteral("\"t\"");
    QTest::newRow("a name written in quotes")
        << written << std::vector<Value>{1, "a"} << "INSERT INTO \"t\" (ID, NOME) VALUES (1, 'a');";
    ExportOptions update{ExportKind::Update, QStringLiteral("T"), twoFields()};
    // With ID moved from SET to WHERE, only NOME is assigned.
    update.fields[0].update = false;
    update.fields[0].where = true;
    QTest::newRow("update") << update << std::vector<Value>{7, "O'Hara"}
                            << "UPDATE T SET \r    NOME = 'O''Hara'\rWHERE (ID = 7);\r";
    ExportOptions nulls{ExportKind::Update, QStringLiteral("T"), twoFields()};
    // ID keeps update on, so it appears in SET and WHERE alike. A NULL key becomes IS NULL, and
    // each later condition starts a new line indented by six spaces.
    nulls.fields[0].where = nulls.fields[1].where = true;
    QTest::newRow("update with nulls")
        << nulls << std::vector<Value>{7, Value()}
        << "UPDATE T SET \r    ID = 7,  \r    NOME = NULL\rWHERE (ID = 7) AND \r      (NOME IS NULL);\r";
}

void TestDataExport::statements() {
    QFETCH(ExportOptions, options);
    QFETCH(std::vector<Value>, row);
    QFETCH(QString, statement);
    QCOMPARE(ExportStatementWriter(options).statement(row), statement);
}

// A single space counts as no table. At 208 set fields still exist, so the missing WHERE field is
// reported. At 210 neither kind exists and NoSetFields wins, which shows the SET check comes
// first.
void TestDataExport::problems() {
    ExportOptions o{ExportKind::Insert, QStringLiteral(" "), twoFields()};
    QCOMPARE(exportProblem(o), ExportProblem::NoTable);
    o.table = QStringLiteral("T");
    QCOMPARE(exportProblem(o), ExportProblem::None);
    o.fields[0].insert = o.fields[1].insert = false;
    QCOMPARE(exportProblem(o), ExportProblem::NoInsertFields);
    o.kind = ExportKind::Update;
    QCOMPARE(exportProblem(o), ExportProblem::NoWhereFields);
    o.fields[0].update = o.fields[1].update = false;
    QCOMPARE(exportProblem(o), ExportProblem::NoSetFields);
}

// SMALLINT and BIGINT are both shown as INTEGER. The " ?" suffix marks fields whose flags are not
// insert and update on with where off, so the first five fields and V must have the default flags.
void TestDataExport::fieldList() {
    qm::test::TestDb db;
    db.exec({EveryType});
    const std::vector<ExportField> fields =
        fieldsOf(db.attachment(), QStringLiteral("SELECT * FROM \"Every Type\""));
    QStringList shown;
    for (const ExportField& f : fields)
        shown << f.name + u' ' + f.displayType() + (f.insert && f.update && !f.where ? "" : " ?");
    QCOMPARE(shown.mid(0, 5),
             (QStringList{"ID INTEGER", "S INTEGER", "I INTEGER", "B INTEGER", "N NUMERIC(18,4)"}));
    QCOMPARE(shown.at(14), QStringLiteral("V VARCHAR(60)"));
    // 23 columns give zero-based indexes 0 to 22.
    QCOMPARE(fields.back().index, 22);
}

void TestDataExport::everyTypeRoundTrip_data() {
    QTest::addColumn<bool>("update");
    QTest::newRow("INSERT") << false;
    QTest::newRow("UPDATE") << true;
}

// Every row of a table of every type, exported and run by the script executor into an empty copy (for
// UPDATE: a copy holding only the keys), gives the same rows.
void TestDataExport::everyTypeRoundTrip() {
    QFETCH(bool, update);
    qm::test::TestDb source(QStringLiteral("source.fdb"));
    source.exec({EveryType});
    const auto rows = everyTypeRows();
    fill(source.attachment(), rows);
    qm::test::TestDb copy(QStringLiteral("copy.fdb"));
    copy.exec({EveryType});
    // UPDATE needs the target rows to exist already, so the copy gets the three keys with every
    // other column NULL.
    if (update)
        copy.exec({"INSERT INTO \"Every Type\" (ID) VALUES (1)", "INSERT INTO \"Every Type\" (ID) VALUES (2)",
                   "INSERT INTO \"Every Type\" (ID) VALUES (3)"});

    const QString sql = QStringLiteral("SELECT * FROM \"Every Type\" ORDER BY ID");
    ExportOptions options{update ? ExportKind::Update : ExportKind::Insert, QStringLiteral("Every Type"),
                          fieldsOf(source.attachment(), sql)};
    // ID becomes the WHERE key and is left out of SET, so each statement fills in one existing
    // row.
    if (update) {
        options.fields[0].update = false;
        options.fields[0].where = true;
    }
    const QString text = script(source.attachment(), sql, options);
    // One statement per row, each ending its line (the texts hold line breaks of their own).
    QCOMPARE(text.count(QRegularExpression(QStringLiteral("(^|\r\n)(INSERT INTO|UPDATE) \"Every Type\""))),
             3);
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));

    // The script runs through its own connection to the copy. Each error is collected, and the
    // connection is closed before the copy is read through its attachment.
    qm::sqltools::ScriptExecutor executor;
    executor.connect(copy.path(), QStringLiteral("SYSDBA"), {});
    QStringList errors;
    executor.run(text, [&](const qm::sqltools::ScriptError& e) { errors << e.message; });
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    executor.disconnect();

    const auto copied = rowsOf(copy.attachment(), sql);
    QCOMPARE(copied.size(), rows.size());
    // The source is read back instead of using rows, so both sides are compared in the form the
    // server returns them.
    const auto original = rowsOf(source.attachment(), sql);
    for (size_t r = 0; r < original.size(); ++r)
        for (size_t c = 0; c < original[r].size(); ++c)
            QVERIFY2(copied[r][c] == original[r][c],
                     qPrintable(QStringLiteral("row %1 column %2: %3 != %4")
                                    .arg(r)
                                    .arg(c)
                                    .arg(shown(copied[r][c]), shown(original[r][c]))));
}

// 100,000 rows go to a file a piece at a time, one statement per line.
void TestDataExport::manyRowsToAFile() {
    // One EXECUTE BLOCK builds the 100,000 rows on the server, with VALOR = I / 100.00; for
    // example, row 99999 holds 999.99.
    qm::test::TestDb db;
    db.exec({"CREATE TABLE BIG (ID INTEGER, NOME VARCHAR(20), VALOR NUMERIC(15,2))",
             "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 100000) DO BEGIN "
             "INSERT INTO BIG VALUES (:I, 'nome ' || :I, :I / 100.00); I = I + 1; END END"});
    const QString sql = QStringLiteral("SELECT * FROM BIG ORDER BY ID");
    ExportOptions options{ExportKind::Insert, QStringLiteral("BIG"), fieldsOf(db.attachment(), sql)};
    auto dir = qm::test::makeTempDir();
    const QString file = dir->filePath(QStringLiteral("big.sql"));
    fb::Transaction tr(db.attachment());
    qint64 reported = 0;
    // The callback receives the number of rows so far and returns true to go on.
    const qint64 rows = exportToFile(tr, sql, {}, options, file, [&](qint64 n) {
        reported = n;
        return true;
    });
    QCOMPARE(rows, qint64(100000));
    // The callback need not see the final count, only one within 500 of it.
    QVERIFY(reported >= 99500);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Each statement ends with \r\n, so splitting on \n leaves the \r on each line and one empty
    // piece after the last line, giving 100,001 pieces.
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.size(), 100001); // the last statement ends its line too
    QCOMPARE(lines.first(), QByteArray("INSERT INTO BIG (ID, NOME, VALOR) VALUES (0, 'nome 0', 0.00);\r"));
    QCOMPARE(lines.at(99999),
             QByteArray("INSERT INTO BIG (ID, NOME, VALOR) VALUES (99999, 'nome 99999', 999.99);\r"));
}

// A file that cannot be written fails before any row is read; a stopped export leaves the file as it was.
void TestDataExport::fileErrorsComeFirst() {
    // The query names a missing column, yet the error must name the path, so the file is checked
    // before the query runs.
    qm::test::TestDb db;
    db.exec({"CREATE TABLE T (ID INTEGER)",
             "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 2000) DO BEGIN "
             "INSERT INTO T VALUES (:I); I = I + 1; END END"});
    ExportOptions options{ExportKind::Insert, QStringLiteral("T"),
                          fieldsOf(db.attachment(), "SELECT ID FROM T")};
    fb::Transaction tr(db.attachment());
    try {
        exportToFile(tr, QStringLiteral("SELECT NO_SUCH_COLUMN FROM T"), {}, options,
                     QStringLiteral("/no/such/folder/x.sql"));
        QFAIL("no error");
    } catch (const fb::Error& e) {
        QVERIFY2(e.message().contains(QStringLiteral("/no/such/folder/x.sql")), qPrintable(e.message()));
    }
    auto dir = qm::test::makeTempDir();
    const QString file = dir->filePath(QStringLiteral("kept.sql"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("before");
    }
    bool stopped = false;
    const qint64 rows = exportToFile(
        tr, QStringLiteral("SELECT ID FROM T"), {}, options, file, [](qint64) { return false; }, &stopped);
    QVERIFY(stopped);
    // Fewer than 2000 rows shows the stop came before the end of the table.
    QVERIFY(rows < 2000);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("before"));
}

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestDataExport)
#include "tst_dataexport.moc"
