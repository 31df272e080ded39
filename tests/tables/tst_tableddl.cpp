/*
 * Tests table metadata reading and the DDL text built from it. TableMetadata reads a table's
 * columns, keys, constraints and names through a transaction. TableStructure::read gathers that
 * into the input of generateTableDdl, and separate helpers build single statements for keys,
 * columns, auto-increment, renames and column positions. Database tests start from Fixture or from
 * SQL folders under tests/tables/fixtures. They run the generated text on a second database and
 * compare the two, so the text is judged by what it rebuilds and not only by its wording. When
 * fixes the banner's timestamp so the lines compare exactly.
 */
#include "comparer/CompareRun.h"
#include "comparer/IsqlOracle.h"
#include "comparer/SqlText.h"
#include "comparer/TIBSQLExec.h"
#include "ddl/DdlRun.h"
#include "fb/Statement.h"
#include "sqltools/ScriptExecutor.h"
#include "support/TestDb.h"
#include "tables/FieldDdl.h"
#include "tables/TableDdl.h"
#include "tables/TableMetadata.h"

#include <QTest>

using namespace qm::tables;

// Lets FieldChoice travel in QTest data rows.
Q_DECLARE_METATYPE(FieldChoice)

namespace {

// Covers a NOT NULL domain and a nullable one, a composite primary key referenced by a composite
// foreign key with ON DELETE CASCADE, a computed column, UTF8 and WIN1252 columns, and names that
// need quotes.
const QStringList Fixture = {
    "CREATE DOMAIN D_NOME VARCHAR(20) NOT NULL",
    "CREATE DOMAIN D_LIVRE INTEGER",
    "CREATE TABLE R (X INTEGER NOT NULL, Y INTEGER NOT NULL, CONSTRAINT PK_R PRIMARY KEY (X, Y))",
    "CREATE TABLE T (ID INTEGER NOT NULL, NOME VARCHAR(60) CHARACTER SET UTF8, VALOR NUMERIC(9,2), "
    "PRECO DECIMAL(18,4), GRANDE BIGINT, A INTEGER, B INTEGER, DOM D_NOME, OBRIG D_LIVRE NOT NULL, TOTAL "
    "COMPUTED BY (VALOR * 2), "
    "ATIVO BOOLEAN, \"Mixed Case\" CHAR(3), NOTA BLOB SUB_TYPE 1, CRIADO TIMESTAMP, X DOUBLE PRECISION)",
    "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (ID)",
    "ALTER TABLE T ADD CONSTRAINT FK_T_R FOREIGN KEY (A, B) REFERENCES R (X, Y) ON DELETE CASCADE",
    "ALTER TABLE T ADD CONSTRAINT UQ_T UNIQUE (NOME)",
    "CREATE TABLE \"Pedido Item\" (\"Código\" SMALLINT, LEGADO VARCHAR(10) CHARACTER SET WIN1252)",
};

// Fixed timestamp for the generated banner; tableDdlText checks that its time appears as 14:07:55.
const QDateTime When(QDate(2010, 5, 3), QTime(14, 7, 55));

// Every column as one comparable line: name, type, size, precision, scale, NOT NULL, domain, computed.
QStringList describe(const std::vector<TableField>& fields) {
    QStringList lines;
    for (const TableField& f : fields)
        lines << QStringList{f.name,        f.typeName,
                             f.sizeText(),  f.precisionText(),
                             f.scaleText(), f.notNull ? "NN" : "",
                             f.domain,      f.computedBy}
                     .join(u'|');
    return lines;
}

} // namespace

class TestTableDdl : public QObject {
    Q_OBJECT
private slots:
    void fieldListAndKeys();
    void tableDdlText();
    void emptyKeySectionsAndQuotedName();
    void ddlRecreatesTheColumns();
    void ddlRebuildsFixtureTables_data();
    void ddlRebuildsFixtureTables();
    void keyStatements();
    void columnStatement_data();
    void columnStatement();
    void autoIncrementScheme();
    void domainInformation_data();
    void domainInformation();
    void fieldPositionMovesColumns();
    void arrayColumnsKeepTheirBounds();
};

void TestTableDdl::fieldListAndKeys() {
    qm::test::TestDb db;
    db.exec(Fixture);
    fb::Transaction tr(db.attachment());
    TableMetadata meta(tr, "T");
    // Key field lists hold column names in key order, for example A then B for FK_T_R.
    QCOMPARE(meta.GetKeyFieldList(PrimaryKey), QStringList{"ID"});
    QCOMPARE(meta.GetKeyFieldList(ForeignKey), (QStringList{"A", "B"}));
    // The column flags come from the lists passed in: primaryKey for ID, foreignKey for A and B.
    const auto fields =
        meta.LoadFieldList(meta.GetKeyFieldList(PrimaryKey), meta.GetKeyFieldList(ForeignKey));
    // NOME's UTF8 character set does not appear in this description. TOTAL is reported as
    // NUMERIC(18,2) from its expression. DOM takes its type and NOT NULL from D_NOME. OBRIG takes
    // NOT NULL from the column, although D_LIVRE is nullable.
    QCOMPARE(describe(fields), (QStringList{
                                   "ID|INTEGER||||NN||",
                                   "NOME|VARCHAR|60|||||",
                                   "VALOR|NUMERIC||9|2|||",
                                   "PRECO|DECIMAL||18|4|||",
                                   "GRANDE|BIGINT||||||",
                                   "A|INTEGER||||||",
                                   "B|INTEGER||||||",
                                   "DOM|VARCHAR|20|||NN|D_NOME|",
                                   "OBRIG|INTEGER||||NN|D_LIVRE|",
                                   "TOTAL|NUMERIC||18|2|||(VALOR * 2)",
                                   "ATIVO|BOOLEAN||||||",
                                   "Mixed Case|CHAR|3|||||",
                                   "NOTA|BLOB||||||",
                                   "CRIADO|TIMESTAMP||||||",
                                   "X|DOUBLE PRECISION||||||",
                               }));
    QVERIFY(fields[0].primaryKey && !fields[0].foreignKey);
    QVERIFY(fields[5].foreignKey && fields[6].foreignKey && !fields[5].primaryKey);
    // Positions count from 1, so the fifteenth column is at 15.
    QCOMPARE(fields[0].position, 1);
    QCOMPARE(fields[14].position, 15);

    const auto fks = meta.LoadConstraintList(ForeignKey);
    QCOMPARE(fks.size(), size_t(1));
    QCOMPARE(fks[0].name, "FK_T_R");
    QCOMPARE(fks[0].fields, "A,B");
    QCOMPARE(fks[0].referTable, "R");
    QCOMPARE(fks[0].referFields, "X,Y");
    QCOMPARE(fks[0].onDelete, "CASCADE");
    // An ON UPDATE rule that was never declared reads as RESTRICT. The foreign key's index is
    // named after its constraint.
    QCOMPARE(fks[0].onUpdate, "RESTRICT");
    QCOMPARE(fks[0].indexName, "FK_T_R");
    // Table names come back in name order, user tables only.
    QCOMPARE(meta.FillTableNames(), (QStringList{"Pedido Item", "R", "T"}));
    QCOMPARE(meta.fieldNames("R"), (QStringList{"X", "Y"}));
    QCOMPARE(meta.domainNames(), (QStringList{"D_LIVRE", "D_NOME"}));

    TableMetadata none(tr, "O'NEIL"); // a quote in the name is a value, not SQL
    // An unknown table gives empty lists rather than an error.
    QVERIFY(none.LoadFieldList().empty());
    QVERIFY(none.LoadConstraintList(UniqueKey).empty());
}

void TestTableDdl::tableDdlText() {
    qm::test::TestDb db;
    db.exec(Fixture);
    fb::Transaction tr(db.attachment());
    TableMetadata meta(tr, "T");
    const QStringList lines = generateTableDdl(TableStructure::read(meta), When);
    // The header rule is '/', 60 stars and '/'; the section rules use 59 stars.
    const QString b60 = "/" + QString(60, '*') + "/";
    const QString b59 = "/" + QString(59, '*') + "/";
    QCOMPARE(lines.at(0), b60);
    // Only the start of the banner and its time are fixed; the date part is not compared.
    QVERIFY(lines.at(1).startsWith("/****  Gerado por Quillmarsh em "));
    QVERIFY(lines.at(1).endsWith(" as 14:07:55   ******/"));
    // A "\r" entry follows CREATE TABLE. Each column ends in a comma except the last, which ends
    // in a space. The blob gains SEGMENT SIZE 80. Key field lists have no spaces. The sections
    // always come in the order unique, primary, foreign, checks, and each closes with "\r".
    const QStringList expected = {
        b60,
        "CREATE TABLE T(",
        "\r",
        "ID INTEGER NOT NULL,",
        "NOME VARCHAR(60),",
        "VALOR NUMERIC(9,2),",
        "PRECO DECIMAL(18,4),",
        "GRANDE BIGINT,",
        "A INTEGER,",
        "B INTEGER,",
        "DOM D_NOME,",
        "OBRIG D_LIVRE NOT NULL,",
        "TOTAL COMPUTED BY (VALOR * 2),",
        "ATIVO BOOLEAN,",
        "\"Mixed Case\" CHAR(3),",
        "NOTA BLOB SUB_TYPE 1 SEGMENT SIZE 80,",
        "CRIADO TIMESTAMP,",
        "X DOUBLE PRECISION ",
        ");",
        "\r",
        b59,
        "/****             Chave(s) Únicas(s)                    ****/",
        b59,
        "ALTER TABLE T ADD CONSTRAINT UQ_T UNIQUE (NOME);",
        "\r",
        b59,
        "/****             Chave(s) Primária(s)                  ****/",
        b59,
        "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (ID);",
        "\r",
        b59,
        "/****             Chave(s) Estrangeira(s)               ****/",
        b59,
        "ALTER TABLE T ADD CONSTRAINT FK_T_R FOREIGN KEY (A,B) REFERENCES R (X,Y) ON DELETE CASCADE;",
        "\r",
        b59,
        "/****             Checagem(ns)                          ****/",
        b59,
        "\r",
    };
    QCOMPARE(lines.mid(2), expected);
    // Each section title is padded to the width of its rule lines: 1 + 59 + 1 = 61 characters.
    QCOMPARE(b59.size(), 61);
    QCOMPARE(expected.at(21).size(), 61);
    QCOMPARE(expected.at(26).size(), 61);
    QCOMPARE(expected.at(31).size(), 61);
    QCOMPARE(expected.at(36).size(), 61);
}

void TestTableDdl::emptyKeySectionsAndQuotedName() {
    qm::test::TestDb db;
    db.exec(Fixture);
    fb::Transaction tr(db.attachment());
    TableMetadata meta(tr, "Pedido Item");
    const QStringList lines = generateTableDdl(TableStructure::read(meta), When);
    const QString b59 = "/" + QString(59, '*') + "/";
    // Skipping three lines drops the banner. A table with no keys still gets all four section
    // headings, each followed only by "\r".
    QCOMPARE(lines.mid(3), (QStringList{
                               "CREATE TABLE \"Pedido Item\"(",
                               "\r",
                               "\"Código\" SMALLINT,",
                               "LEGADO VARCHAR(10) CHARACTER SET WIN1252 ",
                               ");",
                               "\r",
                               b59,
                               "/****             Chave(s) Únicas(s)                    ****/",
                               b59,
                               "\r",
                               b59,
                               "/****             Chave(s) Primária(s)                  ****/",
                               b59,
                               "\r",
                               b59,
                               "/****             Chave(s) Estrangeira(s)               ****/",
                               b59,
                               "\r",
                               b59,
                               "/****             Checagem(ns)                          ****/",
                               b59,
                               "\r",
                           }));
}

void TestTableDdl::ddlRecreatesTheColumns() {
    qm::test::TestDb source;
    source.exec(Fixture);
    QString script;
    QMap<QString, QStringList> original;
    {
        fb::Transaction tr(source.attachment());
        // R comes before T in the script, so T's foreign key finds its referenced table when the
        // script runs.
        for (const QString table : {"R", "T", "Pedido Item"}) {
            TableMetadata meta(tr, table);
            script += generateTableDdl(TableStructure::read(meta), When).join("\r\n") + "\r\n";
            // The column descriptions before the rebuild, which the copy must reproduce.
            original[table] = describe(meta.LoadFieldList());
        }
    }
    qm::test::TestDb target("copy.fdb");
    // Only the domains are created, because the table text refers to them by name and does not
    // create them.
    target.exec({"CREATE DOMAIN D_NOME VARCHAR(20) NOT NULL", "CREATE DOMAIN D_LIVRE INTEGER"});
    // Detaches so DdlRun can connect on its own.
    target.detach();
    qm::core::ConnectionValues where;
    where.databasePath = target.path();
    where.userName = "SYSDBA";
    {
        qm::ddl::DdlRun run(where);
        QVERIFY2(run.execute(script, true), qPrintable(run.errorText() + "\n" + script));
        QVERIFY2(run.commit(), qPrintable(run.errorText()));
    }
    fb::Attachment copy = fb::Attachment::attach(target.params());
    fb::Transaction tr(copy);
    for (auto it = original.begin(); it != original.end(); ++it) {
        TableMetadata meta(tr, it.key());
        // Each rebuilt table must describe exactly as the original did.
        QCOMPARE(describe(meta.LoadFieldList()), it.value());
    }
    TableMetadata item(tr, "Pedido Item");
    // LEGADO keeps its WIN1252 character set through the text.
    QCOMPARE(item.LoadFieldList().at(1).charset, "WIN1252");
    TableMetadata t(tr, "T");
    QCOMPARE(t.LoadConstraintList(ForeignKey).at(0).fields, "A,B");
    QCOMPARE(t.GetKeyFieldList(UniqueKey), QStringList{"NOME"});
}

// The order in which the statements of several tables' texts can run on a database that holds none of
// them yet: every CREATE TABLE, then the unique and primary keys, the foreign keys, the checks.
int phaseOf(const QString& statement) {
    // The banner that heads each table's text comes with its first statement.
    QString text = statement;
    text.remove(QRegularExpression(QStringLiteral("^(\\s*/\\*.*?\\*/)*"),
                                   QRegularExpression::DotMatchesEverythingOption));
    // Collapsing whitespace, \r included, lets "ALTER TABLE T\r ADD" match the single-space
    // patterns below.
    text = text.simplified().toUpper();
    if (text.startsWith(QLatin1String("CREATE TABLE")))
        return 0;
    // For example, "ALTER TABLE T ADD CONSTRAINT FK_T_R FOREIGN KEY (A,B) ..." lands in phase 2.
    // "... UNIQUE (NOME)" falls through to phase 1.
    if (text.contains(QLatin1String(" FOREIGN KEY (")))
        return 2;
    if (text.contains(QRegularExpression(QStringLiteral("^ALTER TABLE .* ADD (CONSTRAINT .* )?CHECK"))))
        return 3;
    // Primary and unique keys, and any statement not matched above, run after every CREATE TABLE.
    return 1;
}

void TestTableDdl::ddlRebuildsFixtureTables_data() {
    QTest::addColumn<QString>("folder");
    const QDir dir(QStringLiteral(QM_SOURCE_DIR "/tests/tables/fixtures"));
    // One data row per subfolder of the fixtures folder, named after it, in name order.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

// Each table's DDL text, run on an empty database that holds the same domains, rebuilds the table: the
// comparer finds no difference in the tables, their keys and checks, and isql-fb's own extract of both
// databases agrees (indexes of their own, which the text does not hold, left out).
void TestTableDdl::ddlRebuildsFixtureTables() {
    QFETCH(QString, folder);
    const auto dir = qm::test::makeTempDir();
    const QString master = dir->filePath(QStringLiteral("master.fdb"));
    const QString target = dir->filePath(QStringLiteral("target.fdb"));
    for (const QString& path : {master, target}) {
        QString error = qm::test::isqlCreateDatabase(path);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Both databases get the folder's domains; only the master gets its tables.
        error = qm::test::isqlRunFile(path, folder + QStringLiteral("/domains.sql"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    QString error = qm::test::isqlRunFile(master, folder + QStringLiteral("/tables.sql"));
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // The statements of every table's text, read as the script executor reads a pasted text (each
    // statement's lines as written: a CHECK keeps its layout), run phase by phase on the empty copy.
    QStringList phases[4];
    QString texts;
    {
        fb::ConnectParams params;
        params.database = master;
        params.user = QStringLiteral("SYSDBA");
        fb::Attachment attachment = fb::Attachment::attach(params);
        fb::Transaction tr(attachment);
        // An empty table name is enough here, because this object is used only to list the tables.
        TableMetadata any(tr, QString());
        const QStringList tables = any.FillTableNames();
        QVERIFY(!tables.isEmpty());
        for (const QString& table : tables) {
            TableMetadata meta(tr, table);
            const QString text =
                generateTableDdl(TableStructure::read(meta), When).join(QStringLiteral("\r\n"));
            texts += text + QStringLiteral("\r\n");
            // TIBSQLExec splits the text into statements. Non-executable ones are skipped, and
            // each kept statement gets its line comment closed and a ';' added.
            qm::comparer::TIBSQLExec reader;
            QVERIFY2(reader.LoadScriptFromText(text), qPrintable(text));
            for (int i = 0; i < reader.Count(); ++i) {
                const qm::comparer::TStatement& statement = reader.Statement(i);
                if (qm::comparer::StmtType::isExecutable(statement.type))
                    phases[phaseOf(statement.text())]
                        << qm::comparer::closeLineComment(statement.text()) + u';';
            }
        }
    }
    // Each phase runs on its own connection after the earlier phases finished, so foreign keys
    // find their tables and keys. The password comes from QM_TEST_PASSWORD.
    for (const QStringList& phase : phases) {
        qm::sqltools::ScriptExecutor run;
        run.connect(target, QStringLiteral("SYSDBA"), qEnvironmentVariable("QM_TEST_PASSWORD"));
        QString runErrors;
        // Each error is collected through the callback for the failure message; the returned flag
        // alone decides whether the phase passed.
        const bool ok = run.run(phase.join(QStringLiteral("\n")), [&](const qm::sqltools::ScriptError& e) {
            runErrors += e.message + QStringLiteral("\n") + e.script + QStringLiteral("\n");
        });
        run.disconnect();
        QVERIFY2(ok, qPrintable(runErrors + QStringLiteral("\n--- texts:\n") + texts));
    }

    using qm::comparer::TCompareObject;
    qm::comparer::CompareRun compare;
    compare.master.DatabaseName = master;
    compare.target.DatabaseName = target;
    // The object kinds compared between the master and the rebuilt target.
    compare.kinds = {
        TCompareObject::coDomain,     TCompareObject::coTable,      TCompareObject::coPrimaryKey,
        TCompareObject::coForeignKey, TCompareObject::coUnique,     TCompareObject::coCheck,
        TCompareObject::coDefault,    TCompareObject::coCtrDefault, TCompareObject::coDescription};
    const qm::comparer::CompareRunResult result = compare.run();
    QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join(u'\n')));
    // hasWork false means the comparer found nothing to change; otherwise its script is shown.
    QVERIFY2(!result.hasWork, qPrintable(result.script + QStringLiteral("\n--- texts:\n") + texts));

    // Lines matching these patterns are dropped from both extracts: standalone CREATE INDEX
    // statements and the index section header.
    const QList<QRegularExpression> ownIndexes = {
        QRegularExpression(QStringLiteral("^CREATE (UNIQUE )?((ASC|ASCENDING|DESC|DESCENDING) )?INDEX ")),
        QRegularExpression(QStringLiteral("Index definitions"))};
    const QString wanted = qm::test::isqlExtract(master, ownIndexes);
    const QString got = qm::test::isqlExtract(target, ownIndexes);
    if (wanted != got) {
        qInfo().noquote() << qm::test::firstDifference(wanted, got);
        qInfo().noquote() << "--- texts:\n" + texts;
        QFAIL("isql-fb -x of the rebuilt tables differs from the fixture's");
    }
}

// An array column shows its bounds in the field grid's type and in the DDL text, which declares it again.
void TestTableDdl::arrayColumnsKeepTheirBounds() {
    qm::test::TestDb db;
    // Covers a one-dimensional array with only an upper bound, a two-dimensional one with a
    // negative lower bound, and a segment size other than 80.
    db.exec({"CREATE TABLE A (L VARCHAR(15) [5], G NUMERIC(9,3) [0:2, -1:1], N BLOB SUB_TYPE 1 SEGMENT SIZE "
             "400)"});
    fb::Transaction tr(db.attachment());
    TableMetadata meta(tr, "A");
    const auto fields = meta.LoadFieldList();
    // The grid's type shows the bounds without the length; the DDL text below keeps both.
    QCOMPARE(fields.at(0).typeName, "VARCHAR [5]");
    QCOMPARE(fields.at(1).typeName, "NUMERIC [0:2, -1:1]");
    const QStringList lines = generateTableDdl(TableStructure::read(meta), When);
    QVERIFY2(lines.contains("L VARCHAR(15) [5],"), qPrintable(lines.join('\n')));
    QVERIFY2(lines.contains("G NUMERIC(9,3) [0:2, -1:1],"), qPrintable(lines.join('\n')));
    // As the last column, N ends in a space instead of a comma.
    QVERIFY2(lines.contains("N BLOB SUB_TYPE 1 SEGMENT SIZE 400 "), qPrintable(lines.join('\n')));
}

void TestTableDdl::keyStatements() {
    // The initializer gives the kind, name, fields, referenced table and referenced fields in that
    // order. newKeyName joins a prefix for the kind to the table name, here FK_T.
    NewKey fk{ForeignKey, newKeyName(ForeignKey, "T"), "A", "R", "X"};
    QCOMPARE(fk.name, "FK_T");
    // A foreign key statement is split into lines by \r; ON DELETE is added on its own line only
    // once set.
    QCOMPARE(newKeyStatement("T", fk),
             "ALTER TABLE T\r ADD CONSTRAINT FK_T\r FOREIGN KEY (A)\r REFERENCES R(X)");
    fk.onDelete = "CASCADE";
    QCOMPARE(newKeyStatement("T", fk),
             "ALTER TABLE T\r ADD CONSTRAINT FK_T\r FOREIGN KEY (A)\r REFERENCES R(X)\rON DELETE CASCADE");
    fk.onUpdate = "SET NULL";
    // With ON UPDATE set as well, the statement has six \r-separated lines.
    QCOMPARE(newKeyStatement("T", fk).split('\r').size(), 6);
    QCOMPARE(newKeyCaption(fk), "Criar Nova Chave Estrangeira FK_T");

    NewKey pk{PrimaryKey, newKeyName(PrimaryKey, "my table"), "id"};
    // "my table", the generated name and the lower-case "id" all need quotes.
    QCOMPARE(newKeyStatement("my table", pk),
             "ALTER TABLE \"my table\" ADD CONSTRAINT \"PK_my table\" PRIMARY KEY (\"id\")");
    QCOMPARE(newKeyCaption(pk), "Criar Nova Chave Primária PK_my table");
    NewKey uq{UniqueKey, newKeyName(UniqueKey, "T"), ""};
    // An empty field list still yields a statement, with empty parentheses.
    QCOMPARE(newKeyStatement("T", uq), "ALTER TABLE T ADD CONSTRAINT UQ_T UNIQUE ()");

    const DropKey dp = dropKey(PrimaryKey, "T", "PK_T");
    QCOMPARE(dp.question, "Deseja realmente apagar a chave primária 'PK_T'?");
    // The primary key drop ends in ';', while the foreign key drop below does not.
    QCOMPARE(dp.statement, "ALTER TABLE T DROP CONSTRAINT PK_T;");
    QCOMPARE(dp.caption, "Apagar Chave Primária PK_T");
    const DropKey df = dropKey(ForeignKey, "T", "FK_T_R");
    QCOMPARE(df.statement, "ALTER TABLE T DROP CONSTRAINT FK_T_R");
    QCOMPARE(df.title, "Apagar chave estrangeira");
    QCOMPARE(dropKey(UniqueKey, "T", "UQ_T").caption, "Apagar Chave Única UQ_T");
    // dropFieldStatement quotes a name that needs it.
    QCOMPARE(dropFieldStatement("T", "Mixed Case"), "ALTER TABLE T DROP \"Mixed Case\";");
}

void TestTableDdl::columnStatement_data() {
    QTest::addColumn<FieldChoice>("choice");
    QTest::addColumn<QString>("statement");
    // One FieldChoice is reused, so each row keeps the settings of the rows before it until c = {}
    // resets it.
    FieldChoice c;
    c.table = "T";
    c.column = "ID";
    c.type = "INTEGER";
    c.notNull = c.primaryKey = true;
    // NOT NULL and PRIMARY KEY go on a third line after a \r.
    QTest::newRow("integer key") << c << "ALTER TABLE T\rADD ID INTEGER\rNOT NULL PRIMARY KEY";
    c = {};
    c.table = "T";
    c.column = "NAME";
    c.type = "VARCHAR";
    c.length = "60";
    // The \r is written even when no constraint follows.
    QTest::newRow("varchar") << c << "ALTER TABLE T\rADD NAME VARCHAR(60)\r";
    c.type = "BLOB";
    c.subType = "1";
    c.segmentSize = "80";
    c.notNull = true;
    // The length of 60 from the previous row is still set but does not appear for a blob.
    QTest::newRow("blob") << c << "ALTER TABLE T\rADD NAME BLOB SUB_TYPE 1 SEGMENT SIZE 80\rNOT NULL ";
    c.type = "DECIMAL";
    c.precision = "18";
    c.scale = "4";
    c.notNull = false;
    // Length, subtype and segment size are still set from earlier rows; only precision and scale
    // are written.
    QTest::newRow("decimal") << c << "ALTER TABLE T\rADD NAME DECIMAL(18,4)\r";
    c.domain = "D_NOME";
    c.notNull = c.primaryKey = true;
    // A domain replaces the type, and NOT NULL, PRIMARY KEY and the trailing \r are all dropped.
    QTest::newRow("domain ignores NOT NULL") << c << "ALTER TABLE T\rADD NAME D_NOME";
    c.computedBy = "A || B";
    // COMPUTED BY takes over even though a domain is still set.
    QTest::newRow("computed") << c << "ALTER TABLE T\rADD NAME COMPUTED BY (A || B)";
    c = {};
    c.table = "Pedido Item";
    c.column = "Qtd";
    c.type = "DATE";
    QTest::newRow("quoted names") << c << "ALTER TABLE \"Pedido Item\"\rADD \"Qtd\" DATE\r";
}

void TestTableDdl::columnStatement() {
    QFETCH(FieldChoice, choice);
    QFETCH(QString, statement);
    QCOMPARE(qm::tables::columnStatement(choice), statement);
}

void TestTableDdl::autoIncrementScheme() {
    AutoIncrement scheme;
    scheme.generator = defaultGeneratorName("T");
    // With both options on, the text holds the generator, a BEFORE INSERT trigger and a procedure,
    // the last two each inside their own SET TERM pair.
    scheme.trigger = scheme.procedure = true;
    const QString text = autoIncrementText("T", "ID", scheme);
    QCOMPARE(text, "\rCREATE GENERATOR GEN_T_ID;\rSET GENERATOR GEN_T_ID TO 0;"
                   "\rSET TERM ^;\rCREATE TRIGGER T_BI FOR T\rACTIVE BEFORE INSERT POSITION 0 \rAS \rBEGIN \r"
                   "  IF (NEW.ID IS NULL) THEN \r    NEW.ID = GEN_ID(GEN_T_ID,1); \rEND^\rSET TERM ;^\r"
                   "\rSET TERM ^;\rCREATE PROCEDURE SP_GEN_T_ID \rRETURNS (ID INTEGER) \rAS \rBEGIN \r"
                   "  ID = GEN_ID(GEN_T_ID, 1); \r  SUSPEND; \rEND^  SET TERM ;^\r");

    // The whole result of "Ok" runs on a real database and numbers new rows.
    qm::test::TestDb db;
    db.exec({"CREATE TABLE T (NOME VARCHAR(10))"});
    db.detach();
    FieldChoice c;
    c.table = "T";
    c.column = "ID";
    c.type = "INTEGER";
    c.notNull = c.primaryKey = true;
    qm::core::ConnectionValues where;
    where.databasePath = db.path();
    where.userName = "SYSDBA";
    {
        qm::ddl::DdlRun run(where);
        // The ';' ends the ALTER TABLE before the auto-increment text, which begins with \r.
        QVERIFY2(run.execute(qm::tables::columnStatement(c) + ";" + text, true), qPrintable(run.errorText()));
        QVERIFY(run.commit());
    }
    fb::Attachment a = fb::Attachment::attach(db.params());
    fb::Transaction tr(a);
    // The insert leaves ID null, so the trigger fills it from the generator: set to 0 and stepped
    // by 1, it gives 1.
    tr.executeImmediate("INSERT INTO T (NOME) VALUES ('a')");
    fb::Statement st(tr);
    st.prepare("SELECT ID FROM T");
    st.execute();
    QVERIFY(st.fetch());
    QCOMPARE(st.value(0).toString(), "1");
    // The new name is quoted because it holds a non-ASCII letter.
    QCOMPARE(renameFieldStatement("T", "ID", "Código"), "ALTER TABLE T ALTER ID TO \"Código\";");
}

void TestTableDdl::domainInformation_data() {
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("info");
    QTest::addColumn<bool>("autoIncrement");
    // The info text starts with a space and leaves out the character set. Only the BIGINT row
    // expects auto-increment to be allowed.
    QTest::newRow("integer not null") << "CREATE DOMAIN D INTEGER NOT NULL"
                                      << " INTEGER NOT NULL" << false;
    QTest::newRow("bigint") << "CREATE DOMAIN D BIGINT"
                            << " BIGINT" << true;
    QTest::newRow("numeric 9,2") << "CREATE DOMAIN D NUMERIC(9,2)"
                                 << " NUMERIC(9,2)" << false;
    QTest::newRow("utf8 varchar") << "CREATE DOMAIN D VARCHAR(60) CHARACTER SET UTF8"
                                  << " VARCHAR(60)" << false;
    QTest::newRow("blob") << "CREATE DOMAIN D BLOB SUB_TYPE 1 SEGMENT SIZE 80"
                          << " BLOB SUB_TYPE 1 SEGMENT SIZE 80" << false;
}

void TestTableDdl::domainInformation() {
    QFETCH(QString, domain);
    QFETCH(QString, info);
    QFETCH(bool, autoIncrement);
    qm::test::TestDb db;
    db.exec({domain});
    fb::Transaction tr(db.attachment());
    TableMetadata meta(tr, "T");
    const QString text = domainInfoText(meta.domainInfo("D"));
    QCOMPARE(text, info);
    QCOMPARE(domainAllowsAutoIncrement(text), autoIncrement);
    // An unknown domain gives empty text.
    QVERIFY(domainInfoText(meta.domainInfo("NONE")).isEmpty());
}

void TestTableDdl::fieldPositionMovesColumns() {
    qm::test::TestDb db;
    db.exec({"CREATE TABLE T (A INTEGER, B INTEGER, C INTEGER)"});
    // The statement carries no ';'.
    QCOMPARE(fieldPositionStatement("T", "B", 1), "ALTER TABLE T ALTER COLUMN B POSITION 1");
    // Moving B to 1 gives B A C; moving A to 2 then leaves that order, since positions count from
    // 1.
    db.exec({fieldPositionStatement("T", "B", 1), fieldPositionStatement("T", "A", 2)});
    fb::Transaction tr(db.attachment());
    TableMetadata meta(tr, "T");
    QCOMPARE(meta.fieldNames("T"), (QStringList{"B", "A", "C"}));
}

QTEST_GUILESS_MAIN(TestTableDdl)
#include "tst_tableddl.moc"
