/*
 * Tests the index list model and the DDL text it produces. Checks that need no server exercise
 * createIndexText, indexScriptLines and IndexList editing. Database tests read indexes with
 * IndexReader, compile edits into a script, run it with runAndCommit, and read the result back. An
 * IndexRow holds the current definition in index and the loaded one in saved, and status() stays
 * Unchanged while the two agree. The database tests build their schema from Fixture, and
 * recreatedIndexesAreTheSame also checks the rebuilt copy with the command-line compare tool and
 * an isql extract.
 */
#include "comparer/IsqlOracle.h"
#include "ddl/DdlRun.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "support/TestDb.h"
#include "tables/IndexList.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace qm::tables;

// Lets QTest::addColumn and QFETCH carry an IndexDefinition in data rows.
Q_DECLARE_METATYPE(IndexDefinition)

namespace {

// Indexes of every shape: ascending, descending, unique, expression, inactive, commented, on names that
// need quotes, and the ones the server made for keys.
const QStringList Fixture = {
    "CREATE TABLE CLI (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), CIDADE VARCHAR(40), "
    "EMAIL VARCHAR(60) UNIQUE)",
    "CREATE TABLE \"Pedido Item\" (ID INTEGER NOT NULL, CLI_ID INTEGER REFERENCES CLI (ID), \"Valor Total\" "
    "NUMERIC(15,2), CONSTRAINT PK_ITEM PRIMARY KEY (ID))",
    "CREATE UNIQUE INDEX IDX_CLI_NOME ON CLI (NOME, ID)",
    "CREATE DESCENDING INDEX IDX_CLI_CIDADE ON CLI (CIDADE)",
    "CREATE INDEX IDX_CLI_UPPER ON CLI COMPUTED BY (UPPER(NOME))",
    "CREATE DESCENDING INDEX IDX_CLI_EXPR ON CLI COMPUTED BY (NOME || ' ' || CIDADE)",
    "CREATE INDEX \"Idx Valor\" ON \"Pedido Item\" (\"Valor Total\", CLI_ID)",
    "CREATE INDEX IDX_INATIVO ON CLI (CIDADE, NOME)",
    "ALTER INDEX IDX_INATIVO INACTIVE",
    "CREATE INDEX IDX_COMENTADO ON CLI (ID, NOME)",
    "COMMENT ON INDEX IDX_COMENTADO IS 'usado pelo relatório ''mensal'''",
};
// Only the indexes named in Fixture, in creation order; the indexes the server makes for keys are
// left out, so readsEveryShape expects more names than these.
const QStringList FixtureIndexes = {"IDX_CLI_NOME", "IDX_CLI_CIDADE", "IDX_CLI_UPPER", "IDX_CLI_EXPR",
                                    "Idx Valor",    "IDX_INATIVO",    "IDX_COMENTADO"};

// A row as if just read from the database: saved equals index, so status() starts Unchanged and
// only later edits produce script lines.
IndexRow loaded(const IndexDefinition& d) {
    IndexRow r;
    r.index = d;
    r.saved = d;
    return r;
}

// A plain field index; unique, descending, inactive, expression and description keep their default
// values.
IndexDefinition definition(const QString& name, const QString& table, const QStringList& fields) {
    IndexDefinition d;
    d.name = name;
    d.table = table;
    d.fields = fields;
    return d;
}

// Only the path and user are set; every other connection value keeps its default.
qm::core::ConnectionValues target(const QString& path) {
    qm::core::ConnectionValues v;
    v.databasePath = path;
    v.userName = QStringLiteral("SYSDBA");
    return v;
}

// Runs the script on the database and commits; the error text, empty on success.
QString run(const QString& path, const QString& script) {
    // Covers a failed run that reports no text, so callers that treat an empty result as success
    // cannot mistake this failure for success.
    QString error;
    if (!qm::ddl::runAndCommit(target(path), script, true, &error) && error.isEmpty())
        error = QStringLiteral("not committed");
    return error;
}

// Opens its own attachment and transaction on each call, so it sees what earlier committed scripts
// left. It returns an empty optional when the index does not exist.
std::optional<IndexRow> readIndex(const QString& path, const QString& name) {
    fb::Attachment a = fb::Attachment::attach(target(path).connectParams());
    fb::Transaction tr(a);
    IndexReader reader(tr);
    return reader.read(name);
}

} // namespace

class TestIndexList : public QObject {
    Q_OBJECT
private slots:
    void createText_data();
    void createText();
    void scriptLines();
    void listRows();
    void keyIndexesRefuseChanges();
    void readsEveryShape();
    void recreatedIndexesAreTheSame();
    void editsReadBack_data();
    void editsReadBack();
};

// Each expected text puts a \r between the name and the ON clause and ends with ';'. Names with
// spaces or lower-case letters are double-quoted.
void TestIndexList::createText_data() {
    QTest::addColumn<IndexDefinition>("index");
    QTest::addColumn<QString>("text");
    IndexDefinition unique = definition("IDX_CLI_NOME", "CLI", {"NOME", "ID"});
    unique.unique = true;
    QTest::newRow("unique fields") << unique << "CREATE UNIQUE INDEX IDX_CLI_NOME\rON CLI (NOME,ID);";
    IndexDefinition desc = definition("Idx Valor", "Pedido Item", {"Valor Total"});
    desc.descending = true;
    QTest::newRow("descending, quoted")
        << desc << "CREATE DESCENDING INDEX \"Idx Valor\"\rON \"Pedido Item\" (\"Valor Total\");";
    const auto expression = [](const QString& source) {
        IndexDefinition d = definition("IDX_E", "CLI", {});
        d.expression = source;
        return d;
    };
    // A source already wrapped in one outer pair of parentheses is written as stored; "NOME" and
    // "UPPER(NOME)" each gain one pair.
    QTest::newRow("expression as stored")
        << expression("(UPPER(NOME))") << "CREATE INDEX IDX_E\rON CLI COMPUTED BY (UPPER(NOME));";
    QTest::newRow("expression without parentheses")
        << expression("NOME") << "CREATE INDEX IDX_E\rON CLI COMPUTED BY (NOME);";
    QTest::newRow("expression with a call")
        << expression("UPPER(NOME)") << "CREATE INDEX IDX_E\rON CLI COMPUTED BY (UPPER(NOME));";
    // "(A) || (B)" starts and ends with a parenthesis, but the first ')' closes early, so it still
    // gains an outer pair.
    QTest::newRow("two parenthesised terms")
        << expression("(A) || (B)") << "CREATE INDEX IDX_E\rON CLI COMPUTED BY ((A) || (B));";
    // A ')' inside a string literal does not end the first group, so this source also gains an
    // outer pair.
    QTest::newRow("parenthesis in a string")
        << expression("(A || ')') || (B)") << "CREATE INDEX IDX_E\rON CLI COMPUTED BY ((A || ')') || (B));";
    // A trailing -- comment gets a newline before the closing parenthesis; otherwise the comment
    // would hide the parenthesis and the ';'.
    QTest::newRow("ends in a comment")
        << expression("(A) -- fim") << "CREATE INDEX IDX_E\rON CLI COMPUTED BY ((A) -- fim\n);";
}

void TestIndexList::createText() {
    QFETCH(IndexDefinition, index);
    QFETCH(QString, text);
    QCOMPARE(createIndexText(index), text);
}

void TestIndexList::scriptLines() {
    IndexRow row = loaded(definition("A", "CLI", {"NOME"}));
    // Every non-empty result ends with an empty entry, so joined scripts leave a blank line
    // between rows.
    QVERIFY(indexScriptLines(row).isEmpty());
    // A change to the active flag alone becomes one ALTER INDEX, with no drop and create.
    row.index.inactive = true;
    QCOMPARE(indexScriptLines(row), (QStringList{"ALTER INDEX A INACTIVE;", ""}));
    row.index.inactive = false;
    QCOMPARE(row.status(), IndexStatus::Unchanged); // toggled back: nothing to do
    // A rename drops the index under its saved name A and creates it as B.
    row.index.name = "B";
    QCOMPARE(indexScriptLines(row), (QStringList{"DROP INDEX A;", "CREATE INDEX B\rON CLI (NOME);", ""}));
    // Recreated, an inactive index stays inactive and a comment stays.
    row.index.inactive = true;
    row.index.description = "it's";
    QCOMPARE(indexScriptLines(row),
             (QStringList{"DROP INDEX A;", "CREATE INDEX B\rON CLI (NOME);", "ALTER INDEX B INACTIVE;",
                          "COMMENT ON INDEX B IS 'it''s';", ""}));
    // A row with no saved definition is new, so it gets a CREATE with no DROP before it.
    IndexRow fresh;
    fresh.index = definition("N", "CLI", {"ID"});
    QCOMPARE(indexScriptLines(fresh), (QStringList{"CREATE INDEX N\rON CLI (ID);", ""}));
    // Quotes the name as createIndexText does, and carries no ';'.
    QCOMPARE(dropIndexStatement("Idx Valor"), "DROP INDEX \"Idx Valor\"");
}

void TestIndexList::listRows() {
    IndexList list;
    QSignalSpy pending(&list, &IndexList::pendingChanged);
    // add returns the row's position. A second add of a listed name returns the existing row
    // instead of adding one.
    QCOMPARE(list.add(loaded(definition("IDX_AB", "T", {"A", "B"}))), 0);
    // A name that begins a listed one is another index; the same name is the listed row.
    QCOMPARE(list.add(loaded(definition("IDX_A", "T", {"A"}))), 1);
    QCOMPARE(list.add(loaded(definition("IDX_A", "T", {"A"}))), 1);
    // find matches names case-sensitively, so "idx_a" is not IDX_A.
    QCOMPARE(list.find("idx_a"), -1);
    QVERIFY(!list.hasPendingChanges());
    QVERIFY(list.script().isEmpty());

    // addNew gives a placeholder name and leaves the index active and non-unique; the new row
    // alone counts as a pending change.
    const int fresh = list.addNew();
    QCOMPARE(list.at(fresh).index.name, QStringLiteral("_IDX"));
    QVERIFY(!list.at(fresh).index.unique && !list.at(fresh).index.inactive);
    // The Active column shows Checked while inactive is false.
    QCOMPARE(list.data(list.index(fresh, IndexList::Active), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(list.hasPendingChanges());
    list.remove(fresh);
    QVERIFY(!list.hasPendingChanges());

    QVERIFY(list.setData(list.index(1, IndexList::Active), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(list.script(), QStringLiteral("ALTER INDEX IDX_A INACTIVE;\r\n"));
    // A name typed into the grid is stored in upper case.
    QVERIFY(list.setData(list.index(1, IndexList::Name), "idx_z"));
    QCOMPARE(list.at(1).index.name, QStringLiteral("IDX_Z"));
    QVERIFY(list.setFields(0, {"B"}));
    QVERIFY(list.setExpression(0, "(UPPER(B))"));
    QVERIFY(list.setFields(0, {"A"})); // a field list replaces the expression
    QVERIFY(list.at(0).index.expression.isEmpty());
    // Row 0 changed its fields, so it is dropped and created under the same name. Row 1 was
    // renamed and deactivated, so it is dropped under its saved name, created as IDX_Z, and then
    // altered to inactive. Each line ends in \r\n.
    QCOMPARE(list.script(), QStringLiteral("DROP INDEX IDX_AB;\r\nCREATE INDEX IDX_AB\rON T (A);\r\n\r\n"
                                           "DROP INDEX IDX_A;\r\nCREATE INDEX IDX_Z\rON T (A);\r\n"
                                           "ALTER INDEX IDX_Z INACTIVE;\r\n"));
    // markSaved makes each row's current definition its saved one, so IDX_Z becomes the original
    // name.
    list.markSaved();
    QVERIFY(!list.hasPendingChanges());
    QCOMPARE(list.at(1).originalName(), QStringLiteral("IDX_Z"));
    // Rows are found under the names they were saved with, also after a row before them went.
    QCOMPARE(list.find("IDX_A"), -1);
    QCOMPARE(list.find("IDX_Z"), 1);
    list.remove(0);
    QCOMPARE(list.find("IDX_Z"), 0);
    QCOMPARE(list.find("IDX_AB"), -1);
    // Only a lower bound is checked, so extra pendingChanged emissions do not fail the test.
    QVERIFY(pending.size() >= 5);
}

void TestIndexList::keyIndexesRefuseChanges() {
    IndexList list;
    // Setting constraintName and constraintType makes this row back a key. Each edit below returns
    // false, emits refused with a message naming the constraint, and leaves nothing pending.
    IndexRow key = loaded(definition("RDB$PRIMARY1", "CLI", {"ID"}));
    key.constraintName = "INTEG_2";
    key.constraintType = "PRIMARY KEY";
    list.add(key);
    QSignalSpy refused(&list, &IndexList::refused);
    QVERIFY(!list.setData(list.index(0, IndexList::Name), "OTHER"));
    QVERIFY(!list.setData(list.index(0, IndexList::Active), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!list.setFields(0, {"NOME"}));
    QCOMPARE(refused.size(), 3);
    QVERIFY(refused.first().first().toString().contains("INTEG_2"));
    QVERIFY(!list.hasPendingChanges());
    QVERIFY(!keyIndexRefusal(list.at(0)).isEmpty());
}

void TestIndexList::readsEveryShape() {
    qm::test::TestDb db;
    db.exec(Fixture);
    fb::Transaction tr(db.attachment());
    IndexReader reader(tr);
    // An unknown name gives an empty optional, not an error.
    QVERIFY(!reader.read("NO_SUCH_INDEX"));
    const IndexRow nome = *reader.read("IDX_CLI_NOME");
    QCOMPARE(nome.index.fields, (QStringList{"NOME", "ID"}));
    QVERIFY(nome.index.unique && !nome.index.descending && !nome.backsKey());
    QVERIFY(nome.statistics.has_value());
    QVERIFY(reader.read("IDX_CLI_CIDADE")->index.descending);
    const IndexRow upper = *reader.read("IDX_CLI_UPPER");
    // An expression index keeps its source as stored, outer parentheses included, and has no
    // fields.
    QCOMPARE(upper.index.expression, QStringLiteral("(UPPER(NOME))"));
    QVERIFY(upper.index.fields.isEmpty());
    QCOMPARE(reader.read("Idx Valor")->index.table, QStringLiteral("Pedido Item"));
    QVERIFY(reader.read("IDX_INATIVO")->index.inactive);
    QCOMPARE(reader.read("IDX_COMENTADO")->index.description,
             QStringLiteral("usado pelo relatório 'mensal'"));
    // The server named this index for CLI's unnamed primary key; the row carries the constraint's
    // type.
    const IndexRow pk = *reader.read("RDB$PRIMARY1");
    QCOMPARE(pk.constraintType, QStringLiteral("PRIMARY KEY"));
    QVERIFY(reader.read("PK_ITEM")->backsKey());

    // All at once: the same rows, for every user index (those of keys among them) and no other.
    const QHash<QString, IndexRow> all = reader.readAll();
    // The reference list comes straight from the system table: every index whose system flag is 0
    // or null.
    const QStringList names = fb::queryStrings(
        tr, "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    QCOMPARE(all.size(), names.size());
    QVERIFY(names.size() > FixtureIndexes.size());
    for (const QString& name : names) {
        const std::optional<IndexRow> one = reader.read(name);
        QVERIFY2(all.contains(name) && one, qPrintable(name));
        const IndexRow& row = all[name];
        // readAll must agree with a single read of the same name, field by field.
        QVERIFY2(row.index == one->index && row.saved == one->saved && row.statistics == one->statistics &&
                     row.constraintName == one->constraintName && row.constraintType == one->constraintType,
                 qPrintable(name));
    }
}

// Every index of the fixture, opened and compiled as a changed index (dropped and created again from
// what was read), leaves a database the comparer and isql-fb -x find the same as an untouched copy.
void TestIndexList::recreatedIndexesAreTheSame() {
    auto dir = qm::test::makeTempDir();
    const QString master = dir->filePath("master.fdb");
    const QString copy = dir->filePath("copy.fdb");
    QCOMPARE(qm::test::isqlCreateDatabase(master), QString());
    {
        // Each Fixture statement commits before the next one runs, so later statements see the
        // objects that earlier ones made.
        fb::Attachment a = fb::Attachment::attach(target(master).connectParams());
        for (const QString& sql : Fixture) {
            fb::Transaction tr(a);
            tr.executeImmediate(sql);
            tr.commit();
        }
    }
    // A file copy gives both databases the same schema before the script runs.
    QVERIFY(QFile::copy(master, copy));
    QString script;
    for (const QString& name : FixtureIndexes) {
        std::optional<IndexRow> row = readIndex(copy, name);
        QVERIFY2(row, qPrintable(name));
        // What "Compilar" writes for a row whose definition changed: DROP and CREATE from the row.
        row->saved->unique = !row->saved->unique;
        QCOMPARE(row->status(), IndexStatus::Changed);
        script += indexScriptLines(*row).join("\r\n") + "\r\n";
    }
    // All rows go into one script that runs and commits once.
    QCOMPARE(run(copy, script), QString());
    QProcess cli;
    cli.start(QStringLiteral(QM_CLI_PATH), {"compare", master, copy});
    // Waits up to two minutes; any non-zero exit fails the test, with the tool's output as the
    // message.
    QVERIFY(cli.waitForFinished(120000));
    QVERIFY2(cli.exitCode() == 0,
             qPrintable(QString::fromUtf8(cli.readAllStandardOutput() + cli.readAllStandardError())));
    // The isql extracts of the master and the copy must match text for text; firstDifference shows
    // where they part.
    const QString wanted = qm::test::isqlExtract(master);
    const QString got = qm::test::isqlExtract(copy);
    QVERIFY2(wanted == got, qPrintable(qm::test::firstDifference(wanted, got)));
}

// Each row names a fixture index and the whole definition it must have after editing. Members a
// row leaves unset stay false or empty. For example, "uniqueness" makes IDX_CLI_NOME non-unique
// simply by leaving unique false.
void TestIndexList::editsReadBack_data() {
    QTest::addColumn<QString>("index");
    QTest::addColumn<IndexDefinition>("edited");
    IndexDefinition renamed = definition("IDX_RENOMEADO", "CLI", {"NOME", "ID"});
    renamed.unique = true;
    QTest::newRow("rename") << "IDX_CLI_NOME" << renamed;
    QTest::newRow("other table, fields")
        << "IDX_CLI_CIDADE" << definition("IDX_CLI_CIDADE", "Pedido Item", {"CLI_ID", "Valor Total"});
    IndexDefinition notUnique = definition("IDX_CLI_NOME", "CLI", {"NOME", "ID"});
    QTest::newRow("uniqueness") << "IDX_CLI_NOME" << notUnique;
    IndexDefinition active = definition("IDX_INATIVO", "CLI", {"CIDADE", "NOME"});
    QTest::newRow("active again") << "IDX_INATIVO" << active;
    IndexDefinition inactive = definition("IDX_CLI_NOME", "CLI", {"NOME", "ID"});
    inactive.unique = inactive.inactive = true;
    QTest::newRow("inactive") << "IDX_CLI_NOME" << inactive;
    IndexDefinition expression = definition("IDX_CLI_UPPER", "CLI", {});
    expression.expression = "(LOWER(CIDADE))";
    QTest::newRow("expression") << "IDX_CLI_UPPER" << expression;
    IndexDefinition toFields = definition("IDX_CLI_EXPR", "CLI", {"EMAIL"});
    toFields.descending = true;
    QTest::newRow("expression to fields") << "IDX_CLI_EXPR" << toFields;
    IndexDefinition ascending = definition("IDX_CLI_CIDADE", "CLI", {"CIDADE"});
    QTest::newRow("ascending") << "IDX_CLI_CIDADE" << ascending;
}

// An edit made in the list, compiled, is what the database then holds.
void TestIndexList::editsReadBack() {
    QFETCH(QString, index);
    QFETCH(IndexDefinition, edited);
    qm::test::TestDb db;
    db.exec(Fixture);
    // Detaches the test attachment so the script and the reads below run on their own attachments.
    db.detach();
    IndexList list;
    const int row = list.add(*readIndex(db.path(), index));
    const IndexDefinition was = list.at(row).index;
    // The name and table are set only when they differ, so those setData calls happen only for the
    // rows that need them.
    if (edited.name != was.name)
        QVERIFY(list.setData(list.index(row, IndexList::Name), edited.name));
    if (edited.table != was.table)
        QVERIFY(list.setData(list.index(row, IndexList::Table), edited.table));
    // The three check columns are always set, even to their current value, and each setData must
    // succeed.
    const std::pair<IndexList::Column, bool> checks[] = {{IndexList::Unique, edited.unique},
                                                         {IndexList::Active, !edited.inactive},
                                                         {IndexList::Descending, edited.descending}};
    for (auto [column, on] : checks)
        QVERIFY(list.setData(list.index(row, column), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
    // An expression takes precedence. Fields are set only when they changed or must replace an
    // expression, because setFields clears the expression.
    if (!edited.expression.isEmpty())
        QVERIFY(list.setExpression(row, edited.expression));
    else if (edited.fields != was.fields || !was.expression.isEmpty())
        QVERIFY(list.setFields(row, edited.fields));
    QCOMPARE(run(db.path(), list.script()), QString());
    list.markSaved();
    // Reads the index back under its edited name, after markSaved has taken in the compiled state.
    const std::optional<IndexRow> read = readIndex(db.path(), edited.name);
    QVERIFY(read);
    IndexDefinition got = read->index;
    got.description.clear();
    QCOMPARE(got.name, edited.name);
    QCOMPARE(got.table, edited.table);
    QCOMPARE(got.fields, edited.fields);
    QCOMPARE(got.expression, edited.expression);
    QCOMPARE(got.unique, edited.unique);
    QCOMPARE(got.inactive, edited.inactive);
    QCOMPARE(got.descending, edited.descending);
    // After a rename, the old name must no longer exist.
    if (edited.name != index)
        QVERIFY(!readIndex(db.path(), index));
}

QTEST_GUILESS_MAIN(TestIndexList)
#include "tst_indexlist.moc"
