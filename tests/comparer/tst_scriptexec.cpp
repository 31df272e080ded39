#include "comparer/TDBCConnectionFIB.h"
#include "comparer/TIBSQLExec.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace qm::comparer;
using qm::test::TestDb;

namespace {

// The rows of a query as "a|b|c" lines, read over a fresh attachment.
QStringList rows(const QString& database, const QString& sql) {
    fb::ConnectParams params;
    params.database = database;
    params.user = QStringLiteral("SYSDBA");
    auto attachment = fb::Attachment::attach(params);
    QStringList list;
    {
        fb::Transaction tr(attachment);
        fb::Statement st(tr);
        st.prepare(sql);
        st.execute();
        while (st.fetch()) {
            QStringList values;
            for (const fb::Value& v : st.row())
                values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            list << values.join(QLatin1Char('|'));
        }
    }
    attachment.detach();
    return list;
}

// An engine with its connection, collecting log lines and errors.
struct Runner {
    TDBCConnectionFIB connection;
    TIBSQLExec engine;
    QStringList log;
    QStringList errors;

    explicit Runner(const QString& database = {}) {
        engine.DBCConnection = &connection;
        engine.ConnectOptions.DatabaseName = database;
        engine.ConnectOptions.UserName = QStringLiteral("SYSDBA");
        engine.OnLogNextLine = [this](const QString& l) { log << l; };
        engine.OnErrorMessage = [this](const QString& e) { errors << e; };
    }
    void connect() {
        engine.ApplyOptionsToConnection();
        connection.Connect();
    }
};

QString isql(const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("isql-fb"), arguments);
    if (!p.waitForFinished(120000))
        return QStringLiteral("isql-fb did not finish");
    return QString::fromUtf8(p.readAll());
}

} // namespace

// Executing script statement lists against real databases.
class TestScriptExec : public QObject {
    Q_OBJECT

private slots:
    // A failing statement in the middle is reported and rolled back alone; the rest runs unless
    // BreakOnError is set. A trigger body needs no SET TERM.
    void middleStatementFails_data() {
        QTest::addColumn<bool>("breakOnError");
        QTest::addColumn<QStringList>("expectedRows");
        QTest::addColumn<QString>("lastLog");
        QTest::newRow("continue") << false << QStringList{"1|ONE", "3|THREE"}
                                  << QStringLiteral("< Script executed: 1 errors... >");
        QTest::newRow("break on error")
            << true << QStringList{"1|ONE"} << QStringLiteral("< Script executed: 1 errors... >");
    }
    void middleStatementFails() {
        QFETCH(bool, breakOnError);
        QFETCH(QStringList, expectedRows);
        QFETCH(QString, lastLog);
        TestDb db;
        Runner run(db.path());
        run.engine.BreakOnError = breakOnError;
        QVERIFY(run.engine.LoadScriptFromText(QStringLiteral(
            "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10));\n"
            "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS\nBEGIN\n  IF (NEW.NAME IS NOT NULL) THEN\n"
            "    NEW.NAME = UPPER(NEW.NAME);\nEND;\n"
            "INSERT INTO T VALUES (1, 'one');\nINSERT INTO T VALUES (1, 'dup');\nINSERT INTO T VALUES (3, "
            "'three');")));
        QCOMPARE(run.engine.Count(), 5);
        run.connect();
        QVERIFY(!run.engine.Execute());
        QCOMPARE(run.engine.ErrorCount(), 1);
        QCOMPARE(run.errors.size(), 1);
        QVERIFY2(run.errors[0].contains(QLatin1String("PRIMARY or UNIQUE KEY")), qPrintable(run.errors[0]));
        QCOMPARE(run.engine.Statement(3).error, run.errors[0]);
        QVERIFY(run.engine.Statement(2).error.isEmpty());
        QCOMPARE(run.log.last(), lastLog);
        QCOMPARE(run.log.contains(QStringLiteral("< Break on Error! >")), breakOnError);
        QVERIFY(run.log.contains(QStringLiteral("< Exec SQL >: T_BI: create")));
        // Connected before the run: still connected after it, nothing left uncommitted.
        QVERIFY(run.connection.Connected());
        QVERIFY(!run.connection.InTransaction());
        run.connection.Disconnect();
        db.detach();
        QCOMPARE(rows(db.path(), QStringLiteral("SELECT ID, NAME FROM T ORDER BY ID")), expectedRows);
    }

    void emptyUnassignedAndDisconnected() {
        TIBSQLExec engine;
        QStringList log, errors;
        engine.OnLogNextLine = [&](const QString& l) { log << l; };
        engine.OnErrorMessage = [&](const QString& e) { errors << e; };
        QVERIFY(engine.Execute());
        QCOMPARE(log, QStringList{"Update script is empty."});

        engine.AddStatement(QStringLiteral("CREATE TABLE T (A INT)"), StmtType::Sql);
        QVERIFY(!engine.Execute());
        QCOMPARE(errors, QStringList{"TIBSQLExec(IBSQLExec): Connection property not assigned."});

        TDBCConnectionFIB connection;
        engine.DBCConnection = &connection;
        engine.AddStatement(QStringLiteral("ignored"), StmtType::Sql)->skip = true;
        engine.FullLog = true;
        errors.clear();
        log.clear();
        QVERIFY(!engine.Execute());
        QCOMPARE(errors, QStringList{"Disconnected from database..."});
        QCOMPARE(engine.ErrorCount(), 1);
        QCOMPARE(log, (QStringList{"Updating target database...", "< Skipping statement >:", "// ignored",
                                   "< Script executed: 1 errors... >"}));
    }

    // CREATE DATABASE creates and connects; CONNECT moves to another database; a run that started
    // disconnected ends disconnected.
    void createDatabaseAndConnect() {
        const auto dir = qm::test::makeTempDir();
        const QString created = dir->filePath(QStringLiteral("new.fdb"));
        TestDb other;
        other.detach();
        Runner run;
        QVERIFY(run.engine.LoadScriptFromText(
            QStringLiteral(
                "SET SQL DIALECT 3;\nCREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE 4096 "
                "DEFAULT CHARACTER SET WIN1252;\nCREATE TABLE A (X INT);\n"
                "CONNECT '%2' USER 'SYSDBA';\nCREATE TABLE B (X INT);\nRECONNECT;\nCREATE TABLE C (X INT);")
                .arg(created, other.path())));
        QCOMPARE(run.engine.ConnectOptions.DatabaseName, created);
        QVERIFY2(run.engine.Execute(), qPrintable(run.errors.join('\n')));
        QVERIFY(!run.connection.Connected());
        QVERIFY(run.log.contains(QStringLiteral("Connect: \"%1\"").arg(created)));
        QVERIFY(run.log.contains(QStringLiteral("Dialect: 3. DBCharSet: WIN1252.")));
        QVERIFY(run.log.contains(QStringLiteral("ReConnect...")));
        const QString tables = QStringLiteral(
            "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1");
        QCOMPARE(rows(created, tables), QStringList{"A"});
        QCOMPARE(rows(other.path(), tables), (QStringList{"B", "C"}));
        QCOMPARE(rows(created, QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")),
                 QStringList{"4096"});
        QCOMPARE(rows(created, QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE")),
                 QStringList{"WIN1252"});

        // A database that cannot be created is reported with the fixed text first.
        Runner failing;
        QVERIFY(failing.engine.LoadScriptFromText(
            QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';").arg(created))); // exists already
        QVERIFY(!failing.engine.Execute());
        QCOMPARE(failing.errors.size(), 1);
        QVERIFY(failing.errors[0].startsWith(QLatin1String("Cann't create database.\n")));
    }

    // Descriptions are written with COMMENT ON (system tables are read-only).
    void descriptions() {
        TestDb db;
        db.exec({"CREATE TABLE T (A INT)", "CREATE DOMAIN D INT"});
        Runner run(db.path());
        QVERIFY(run.engine.LoadScriptFromText(
            QStringLiteral("DESCRIBE TABLE T 'table text';\nDESCRIBE FIELD A TABLE T 'it''s A';\n"
                           "COMMENT ON DOMAIN D IS 'domain';")));
        run.engine.AddDescription(ObjKind::Database, {}, {}, QStringLiteral("the database"));
        run.connect();
        QVERIFY2(run.engine.Execute(), qPrintable(run.errors.join('\n')));
        QCOMPARE(run.log.count(QStringLiteral("<Update Description>")), 4);
        run.connection.Disconnect();
        db.detach();
        QCOMPARE(
            rows(db.path(),
                 QStringLiteral("SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T' "
                                "UNION ALL SELECT RDB$DESCRIPTION FROM RDB$RELATION_FIELDS "
                                "WHERE RDB$RELATION_NAME = 'T' AND RDB$FIELD_NAME = 'A' "
                                "UNION ALL SELECT RDB$DESCRIPTION FROM RDB$FIELDS WHERE RDB$FIELD_NAME = 'D' "
                                "UNION ALL SELECT RDB$DESCRIPTION FROM RDB$DATABASE")),
            (QStringList{"table text", "it's A", "domain", "the database"}));
    }

    // Parameters named by blob file addresses take their bytes from the blob data file beside the script.
    void blobFileStatements() {
        TestDb db;
        db.exec({"CREATE TABLE T (ID INT, B BLOB SUB_TYPE 0)"});
        const auto dir = qm::test::makeTempDir();
        QFile blob(dir->filePath(QStringLiteral("data.lob")));
        QVERIFY(blob.open(QIODevice::WriteOnly));
        blob.write("hello world");
        blob.close();
        QFile script(dir->filePath(QStringLiteral("s.sql")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("SET BLOBFILE 'data.lob';\n"
                     "INSERT INTO T VALUES (1, :H00000006_00000005);\n"
                     "INSERT INTO T VALUES (2, :H00000000_00000005);\n"
                     "UPDATE T SET B = :H00000000_0000000B WHERE ID = 2;\n"
                     "INSERT INTO T VALUES (3, :H00000006_00000009);\n"
                     "INSERT INTO T VALUES (4, :X00000006_00000005);\n"
                     "INSERT INTO T VALUES (5, :H0000000G_00000005);\n");
        script.close();
        Runner run(db.path());
        QVERIFY(run.engine.LoadScriptFromFile(script.fileName()));
        run.connect();
        QVERIFY(!run.engine.Execute());
        QCOMPARE(run.errors, (QStringList{"Blob-address beyond the end of the BlobFile: H00000006_00000009",
                                          "Unknown Params-format for Boob-address.",
                                          "Invalid HEX-value in Blob-address."}));
        run.connection.Disconnect();
        db.detach();
        QCOMPARE(rows(db.path(), QStringLiteral("SELECT ID, CAST(B AS VARCHAR(20)) FROM T ORDER BY ID")),
                 (QStringList{"1|world", "2|hello world"}));

        // Without a script file a relative blob file name cannot be found.
        Runner noFile(db.path());
        QVERIFY(noFile.engine.LoadScriptFromText(
            QStringLiteral("SET BLOBFILE 'data.lob';\n"
                           "INSERT INTO T VALUES (9, :H00000000_00000001);")));
        noFile.connect();
        QVERIFY(!noFile.engine.Execute());
        QCOMPARE(noFile.errors, (QStringList{"ScriptFileName not specified (for BlobFile).",
                                             "BlobFileName not specified for Params fill."}));
    }

    // The fixture runs without an error and builds the same objects and data as isql-fb running it.
    void fixtureMatchesIsql() {
        const QString fixture = QStringLiteral(QM_SOURCE_DIR "/tests/fixtures/script/schema.sql");
        TestDb ours(QStringLiteral("ours.fdb"));
        TestDb theirs(QStringLiteral("theirs.fdb"));
        theirs.detach();
        const QString isqlOutput =
            isql({"-q", "-ch", "UTF8", "-user", "SYSDBA", "-bail", "-i", fixture, theirs.path()});
        QVERIFY2(!isqlOutput.contains(QLatin1String("Statement failed")), qPrintable(isqlOutput));

        Runner run(ours.path());
        QVERIFY2(run.engine.LoadScriptFromFile(fixture), qPrintable(run.errors.join('\n')));
        ours.detach();
        run.connect();
        QVERIFY2(run.engine.Execute(), qPrintable(run.errors.join('\n')));
        run.connection.Disconnect();

        auto extract = [](const QString& path) {
            QString text = isql({"-x", "-user", "SYSDBA", path});
            text.remove(QRegularExpression(QStringLiteral("/\\* CREATE DATABASE [^\n]*\n")));
            return text;
        };
        const QString ourExtract = extract(ours.path());
        QVERIFY(ourExtract.contains(QLatin1String("ALTER PROCEDURE SP_ORDER_LINES")));
        QVERIFY(ourExtract.contains(QLatin1String("COMPUTED BY (QUANTITY * UNIT_PRICE)")));
        QCOMPARE(ourExtract, extract(theirs.path()));

        const char* const queries[] = {
            "SELECT ID, NAME, \"Nick Name\", CREDIT, ACTIVE, EMAIL FROM CUSTOMER ORDER BY ID",
            "SELECT ID, TITLE, PRICE, STOCK, CAST(NOTES AS VARCHAR(50)) FROM PRODUCT ORDER BY ID",
            "SELECT ID, CUSTOMER_ID, ORDERED, STATUS FROM ORDERS ORDER BY ID",
            "SELECT ORDER_ID, LINE_NO, PRODUCT_ID, QUANTITY, UNIT_PRICE, TOTAL FROM ORDER_LINE ORDER BY 1, 2",
            "SELECT GEN_ID(GEN_CUSTOMER, 0), GEN_ID(SEQ_ORDER, 0) FROM RDB$DATABASE",
            "SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CUSTOMER'",
        };
        for (const char* sql : queries) {
            const QStringList mine = rows(ours.path(), QString::fromUtf8(sql));
            QVERIFY2(!mine.isEmpty(), sql);
            QCOMPARE(mine, rows(theirs.path(), QString::fromUtf8(sql)));
        }
        QCOMPARE(rows(ours.path(), QStringLiteral("SELECT NAME FROM CUSTOMER ORDER BY ID")),
                 (QStringList{"Ana Souza", "Carla Dias"}));
    }
};

QTEST_GUILESS_MAIN(TestScriptExec)
#include "tst_scriptexec.moc"
