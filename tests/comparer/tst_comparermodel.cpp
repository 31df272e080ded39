// The comparer's object model and structure reader: naming, statement texts, matching keys,
// dependencies when dropping, type decoding and the reader's filters.
#include "comparer/ScriptOut.h"
#include "comparer/SqlText.h"
#include "comparer/TDBComparer.h"
#include "comparer/TDbKinds.h"
#include "comparer/TIBDBExtract.h"
#include "comparer/TObjs.h"
#include "support/TestDb.h"

#include <QtTest>

using namespace qm::comparer;

namespace {

// Points a TIBDBExtract at path and fills s. Every error message is appended to errors, and the
// result of Extract is returned. By default IBE$-named objects are skipped and every compare kind
// is read, as readerFilters relies on.
bool readInto(const QString& path, TDBStructure& s, QStringList& errors, bool ignoreIbe = true,
              const TCompareObjects& kinds = allCompareObjects()) {
    TIBDBExtract reader;
    reader.Connection.DatabaseName = path;
    reader.DBStructure = &s;
    reader.IgnoreIBEObjects = ignoreIbe;
    reader.ObjectSet = kinds;
    // The lambda captures errors by reference. This is sound because the reader is a local that
    // dies when this function returns.
    reader.OnErrorMessage = [&](const QString& e) { errors << e; };
    return reader.Extract();
}

// Collects the statement texts in the order the buffer holds them.
QStringList texts(const ScriptBuffer& b) {
    QStringList list;
    for (const auto& s : b.statements())
        list << s.text;
    return list;
}

} // namespace

class tst_ComparerModel : public QObject {
    Q_OBJECT

private slots:
    void quoting_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("written");
        // In dialect 3 a name is quoted when it has lower case, is reserved, or holds a blank. An
        // inner quote is doubled, so A"B becomes "A""B".
        QTest::newRow("mixed case") << "Customer" << 3 << "\"Customer\"";
        QTest::newRow("upper case") << "CUSTOMER" << 3 << "CUSTOMER";
        QTest::newRow("reserved") << "ORDER" << 3 << "\"ORDER\"";
        QTest::newRow("reserved since Firebird 3") << "RETURN" << 3 << "\"RETURN\"";
        QTest::newRow("blank inside") << "FIRST NAME" << 3 << "\"FIRST NAME\"";
        QTest::newRow("inner quote") << "A\"B" << 3 << "\"A\"\"B\"";
        // In dialect 1 names are written as given, even mixed case or reserved.
        QTest::newRow("dialect 1 mixed") << "Customer" << 1 << "Customer";
        QTest::newRow("dialect 1 reserved") << "ORDER" << 1 << "ORDER";
    }
    void quoting() {
        QFETCH(QString, name);
        QFETCH(int, dialect);
        QFETCH(QString, written);
        // The server version is fixed at Firebird 3, which is why RETURN counts as reserved here.
        QCOMPARE(quoteIdentifier(name, dialect, TServerVersion::st_FireBird_3x), written);
    }

    void serverVersion_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("version");
        QTest::newRow("firebird 3") << "LI-V3.0.11.33637 Firebird 3.0" << int(TServerVersion::st_FireBird_3x);
        // Firebird 5 maps to st_FireBird_3x, so every Firebird from 3 up is treated as one kind.
        QTest::newRow("firebird 5") << "LI-V5.0.0.1 Firebird 5.0" << int(TServerVersion::st_FireBird_3x);
        QTest::newRow("firebird 2.5")
            << "WI-V2.5.9.27139 Firebird 2.5" << int(TServerVersion::st_FireBird_2x);
        QTest::newRow("firebird 1.5") << "WI-V1.5.6.5026 Firebird 1.5" << int(TServerVersion::st_FireBird_15);
        QTest::newRow("interbase 6") << "WI-V6.0.1.6 InterBase 6.0" << int(TServerVersion::st_InterBase_6x);
    }
    void serverVersion() {
        QFETCH(QString, text);
        QFETCH(int, version);
        QCOMPARE(int(serverVersionFromText(text)), version);
    }

    void typeNames_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("subType");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("name");
        // A negative scale is the count of decimal digits: type 8 with sub-type 1, precision 9 and
        // scale -2 reads as NUMERIC(9,2). With sub-type 2 the same layout reads as DECIMAL.
        QTest::newRow("numeric as integer") << 8 << 1 << 0 << 9 << -2 << "NUMERIC(9,2)";
        QTest::newRow("decimal as bigint") << 16 << 2 << 0 << 18 << -4 << "DECIMAL(18,4)";
        // A scale of 0 leaves the scale out of the name, giving NUMERIC(4).
        QTest::newRow("numeric without scale") << 7 << 1 << 0 << 4 << 0 << "NUMERIC(4)";
        QTest::newRow("plain integer") << 8 << 0 << 0 << 0 << 0 << "INTEGER";
        // Length counts only for character types: 40 gives VARCHAR(40).
        QTest::newRow("varchar") << 37 << 0 << 40 << 0 << 0 << "VARCHAR(40)";
        QTest::newRow("text blob") << 261 << 1 << 0 << 0 << 0 << "BLOB SUB_TYPE 1";
        QTest::newRow("boolean") << 23 << 0 << 0 << 0 << 0 << "BOOLEAN";
        QTest::newRow("timestamp") << 35 << 0 << 0 << 0 << 0 << "TIMESTAMP";
    }
    void typeNames() {
        QFETCH(int, type);
        QFETCH(int, subType);
        QFETCH(int, length);
        QFETCH(int, precision);
        QFETCH(int, scale);
        QFETCH(QString, name);
        // The last argument is the SQL dialect, 3 in every row.
        QCOMPARE(sqlTypeName(type, subType, length, precision, scale, 3), name);
    }

    // A text ends inside a "--" comment only when the comment is not inside a string, a quoted name
    // or a block comment, and no line break ends it.
    void lineCommentAtEnd_data() {
        // inside is true when the text ends in a "--" comment that is still open.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inside");
        QTest::newRow("plain") << "BEGIN END" << false;
        QTest::newRow("comment last") << "BEGIN END -- f1" << true;
        QTest::newRow("comment then line break") << "0 -- note\n" << false;
        QTest::newRow("earlier line") << "-- first\nBEGIN END" << false;
        QTest::newRow("in a string") << "'a -- b'" << false;
        // A doubled quote stays inside the string, so the string closes at the last quote and the
        // following "--" counts.
        QTest::newRow("string with a quote") << "'it''s' -- c" << true;
        QTest::newRow("in a quoted name") << "\"A--B\"" << false;
        QTest::newRow("in a block comment") << "/* -- */ 1" << false;
        // A block comment that closes before the "--" does not hide it.
        QTest::newRow("after a block comment") << "1 /* x */ -- y" << true;
        // A carriage return alone ends the comment, just as a line feed does.
        QTest::newRow("carriage return ends it") << "1 -- y\r" << false;
    }
    void lineCommentAtEnd() {
        QFETCH(QString, text);
        QFETCH(bool, inside);
        QCOMPARE(endsInsideLineComment(text), inside);
        // closeLineComment appends CR LF only when the text ends inside a comment, and otherwise
        // returns the text unchanged. For example, "BEGIN END -- f1" becomes "BEGIN END --
        // f1\r\n".
        QCOMPARE(closeLineComment(text), inside ? text + QStringLiteral("\r\n") : text);
    }

    // Builds a table by hand, with no database. Type 8 is the INTEGER code from typeNames.
    void temporaryTableText() {
        TObjs objs;
        auto t = std::make_unique<TTblData>(QStringLiteral("WORK"));
        t->temporary = TTblData::Temporary::PreserveRows;
        auto c = std::make_unique<TFldData>(QStringLiteral("ID"), TFldData::Role::Column);
        c->type = 8;
        t->addColumn(std::move(c));
        // add takes ownership and returns the stored object, which is used from then on instead of
        // the moved-from pointer.
        TDbObj* added = objs.add(std::move(t));
        const QString text = added->createText();
        // PreserveRows produces the GLOBAL TEMPORARY prefix and the ON COMMIT PRESERVE ROWS
        // ending.
        QVERIFY(text.startsWith(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE WORK")));
        QVERIFY(text.endsWith(QStringLiteral(" ON COMMIT PRESERVE ROWS")));
    }

    void unnamedKeysMatchByDefinition() {
        // Builds an unnamed primary key on T(A, B). Only the server-assigned system name varies
        // between calls.
        auto key = [](const QString& systemName) {
            auto c = std::make_unique<TCtrData>(QString());
            c->systemName = systemName;
            c->table = QStringLiteral("T");
            c->columns = QStringList{QStringLiteral("A"), QStringLiteral("B")};
            return c;
        };
        TObjs master;
        TObjs target;
        TDbObj* m = master.add(key(QStringLiteral("INTEG_1")));
        target.add(key(QStringLiteral("INTEG_99")));
        // With no name, the key is the constraint's definition statement, so INTEG_1 and INTEG_99
        // match each other despite their different system names.
        QCOMPARE(m->key(), QStringLiteral("ALTER TABLE T ADD PRIMARY KEY (A, B)"));
        QVERIFY(target.find(DbKind::Constraint, m->key()));
        // Also checks that TObjs refuses a bare column.
        QVERIFY(objsAddRejectsColumns());
    }

    // The structure reader on a real database: filters, unnamed constraints, domains not read.
    void readerFilters() {
        qm::test::TestDb db;
        // The schema has a domain, an IBE$ table and an IBE$ generator, a table with an unnamed
        // primary key, a column of the domain, and a NUMERIC column with a default.
        db.exec({"CREATE DOMAIN D_CODE AS VARCHAR(8)", "CREATE TABLE \"IBE$LOG\" (ID INTEGER)",
                 "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, CODE D_CODE, N NUMERIC(9,2) DEFAULT 1.5)",
                 "CREATE GENERATOR \"IBE$GEN\""});
        db.detach();
        QStringList errors;
        TDBStructure s;
        QVERIFY(readInto(db.path(), s, errors));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        // With the default filter, neither IBE$ object is read.
        QVERIFY(!s.objs.find(DbKind::Table, QStringLiteral("IBE$LOG")));
        QVERIFY(!s.objs.find(DbKind::Generator, QStringLiteral("IBE$GEN")));
        auto* t = static_cast<TTblData*>(s.objs.find(DbKind::Table, QStringLiteral("T")));
        QVERIFY(t);
        // Line breaks are removed so the check does not depend on CR LF. The PRIMARY KEY is absent
        // from the table text because it is read as a separate constraint.
        QCOMPARE(
            t->createText().remove('\r').remove('\n'),
            QStringLiteral(
                "CREATE TABLE T (    ID INTEGER NOT NULL,    CODE D_CODE,    N NUMERIC(9,2) DEFAULT 1.5)"));
        // The single constraint is the primary key. It has an empty name and an INTEG_ system
        // name.
        QCOMPARE(s.objs.constraints.size(), size_t(1));
        auto* pk = static_cast<TCtrData*>(s.objs.constraints.begin()->second.get());
        QVERIFY(pk->name.isEmpty());
        QVERIFY(pk->systemName.startsWith(QStringLiteral("INTEG_")));

        TDBStructure all;
        // With ignoreIbe false, both IBE$ objects are read. errors is not cleared here, but it was
        // just checked to be empty.
        QVERIFY(readInto(db.path(), all, errors, false));
        QVERIFY(all.objs.find(DbKind::Table, QStringLiteral("IBE$LOG")));
        QVERIFY(all.objs.find(DbKind::Generator, QStringLiteral("IBE$GEN")));

        // With domains left out of the compare kinds, the reader reports the missing domain once.
        // It writes the column with the domain's base type, VARCHAR(8), instead of D_CODE.
        TCompareObjects noDomains = allCompareObjects();
        noDomains.erase(TCompareObject::coDomain);
        TDBStructure partial;
        errors.clear();
        QVERIFY(readInto(db.path(), partial, errors, true, noDomains));
        QCOMPARE(errors, QStringList{QStringLiteral("Domain: D_CODE not found for: T(CODE).")});
        auto* pt = static_cast<TTblData*>(partial.objs.find(DbKind::Table, QStringLiteral("T")));
        QCOMPARE(pt->column(QStringLiteral("CODE"))->typeText(), QStringLiteral("VARCHAR(8)"));
    }

    // Every event a trigger outside tables can fire on is read back as the clause that created it, and
    // each of the three trigger kinds is read only when compared.
    void triggerEventsReadBack() {
        // The first eight clauses are database and DDL events. Five of them (connect, disconnect
        // and the three transaction events) are database triggers.
        QStringList clauses = {"ON CONNECT",
                               "ON DISCONNECT",
                               "ON TRANSACTION START",
                               "ON TRANSACTION COMMIT",
                               "ON TRANSACTION ROLLBACK",
                               "AFTER ANY DDL STATEMENT",
                               "BEFORE ANY DDL STATEMENT",
                               "AFTER CREATE TABLE OR DROP MAPPING"};
        // Thirteen objects times three verbs gives 39 BEFORE clauses. With the 8 above and the 5
        // added next, that makes 52 clauses in all.
        for (const char* object : {"TABLE", "PROCEDURE", "FUNCTION", "TRIGGER", "EXCEPTION", "VIEW", "DOMAIN",
                                   "ROLE", "INDEX", "SEQUENCE", "USER", "PACKAGE", "MAPPING"})
            for (const char* verb : {"CREATE", "ALTER", "DROP"})
                clauses << QStringLiteral("BEFORE %1 %2").arg(QLatin1String(verb), QLatin1String(object));
        clauses << "BEFORE CREATE COLLATION"
                << "BEFORE DROP COLLATION"
                << "BEFORE ALTER CHARACTER SET"
                << "BEFORE CREATE PACKAGE BODY"
                << "BEFORE DROP PACKAGE BODY";
        qm::test::TestDb db;
        // T_BI is the only table trigger, so 53 triggers are read.
        QStringList ddl = {"CREATE TABLE T (A INTEGER)",
                           "CREATE TRIGGER T_BI FOR T BEFORE INSERT OR UPDATE AS BEGIN END"};
        // arg replaces every %1, so the name and the position both get the two-digit number. TR07
        // is created with POSITION 07, and the server reads it back as POSITION 7.
        for (int i = 0; i < clauses.size(); ++i)
            ddl << QStringLiteral("CREATE TRIGGER TR%1 INACTIVE %2 POSITION %1 AS BEGIN END")
                       .arg(i, 2, 10, QLatin1Char('0'))
                       .arg(clauses[i]);
        db.exec(ddl);
        db.detach();
        QStringList errors;
        TDBStructure s;
        QVERIFY(readInto(db.path(), s, errors));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QCOMPARE(s.objs.triggers.size(), size_t(clauses.size() + 1));
        for (int i = 0; i < clauses.size(); ++i) {
            const QString name = QStringLiteral("TR%1").arg(i, 2, 10, QLatin1Char('0'));
            auto* t = static_cast<TTrgData*>(s.objs.find(DbKind::Trigger, name));
            QVERIFY2(t, qPrintable(name));
            // headerText() includes the event clause. headerText(true) leaves it out but keeps
            // INACTIVE and POSITION.
            QCOMPARE(t->headerText(), QStringLiteral("INACTIVE %1 POSITION %2 ").arg(clauses[i]).arg(i));
            QCOMPARE(t->headerText(true), QStringLiteral("INACTIVE POSITION %1 ").arg(i));
            // A trigger that is not on a table has no FOR clause.
            QVERIFY(!t->createText().contains(QStringLiteral(" FOR ")));
        }

        // Each tuple leaves one trigger kind out and gives the expected counts of table, database
        // and DDL triggers. The totals are 1, 5 and 47, which sum to the 53 triggers.
        for (auto [left, table, database, ddlCount] :
             {std::tuple{TCompareObject::coTrigger, 0, 5, 47},
              std::tuple{TCompareObject::coDatabaseTrigger, 1, 0, 47},
              std::tuple{TCompareObject::coDdlTrigger, 1, 5, 0}}) {
            TCompareObjects kinds = allCompareObjects();
            kinds.erase(left);
            TDBStructure part;
            QVERIFY(readInto(db.path(), part, errors, true, kinds));
            int counts[3] = {0, 0, 0};
            // scope() indexes counts: 0 for a table trigger, 1 for a database trigger, 2 for a DDL
            // trigger.
            for (const auto& [k, o] : part.objs.triggers)
                ++counts[int(static_cast<TTrgData*>(o.get())->scope())];
            QCOMPARE(counts[0], table);
            QCOMPARE(counts[1], database);
            QCOMPARE(counts[2], ddlCount);
        }
    }

    void readerWithoutConnection() {
        TIBDBExtract reader;
        QStringList errors;
        reader.OnErrorMessage = [&](const QString& e) { errors << e; };
        // The missing structure is reported before any connection is tried.
        QVERIFY(!reader.Extract());
        QCOMPARE(errors,
                 QStringList{QStringLiteral("TIBDBExtract.ExtractDatabase(): DBStructure not assigned.")});
        TDBStructure s;
        reader.DBStructure = &s;
        reader.Connection.DatabaseName = QStringLiteral("/nonexistent/folder/x.fdb");
        QVERIFY(!reader.Extract());
        // A database path that cannot be opened adds exactly one more message.
        QCOMPARE(errors.size(), 2);
    }

    // Dropping a table a procedure uses empties the procedure's body first; identical structures give
    // only the header.
    void dropEmptiesProcedure() {
        // The target has GONE plus a procedure that reads it. The master's procedure of the same
        // name reads KEEP, which both databases have.
        qm::test::TestDb masterDb(QStringLiteral("m.fdb"));
        qm::test::TestDb targetDb(QStringLiteral("t.fdb"));
        const QString proc = QStringLiteral(
            "CREATE PROCEDURE P RETURNS (N INTEGER) AS BEGIN SELECT COUNT(*) FROM %1 INTO :N; SUSPEND; END");
        masterDb.exec({"CREATE TABLE KEEP (ID INTEGER)", proc.arg(QStringLiteral("KEEP"))});
        targetDb.exec({"CREATE TABLE KEEP (ID INTEGER)", "CREATE TABLE GONE (ID INTEGER)",
                       proc.arg(QStringLiteral("GONE"))});
        masterDb.detach();
        targetDb.detach();
        QStringList errors;
        TDBStructure m;
        TDBStructure t;
        QVERIFY(readInto(masterDb.path(), m, errors));
        QVERIFY(readInto(targetDb.path(), t, errors));
        TDBComparer comparer;
        comparer.DBStructureMaster = &m;
        comparer.DBStructureTarget = &t;
        QVERIFY(comparer.Compare());
        const QStringList list = texts(comparer.statements());
        // Looks for an ALTER PROCEDURE P text ending in "SUSPEND; END". indexOf gives -1 when none
        // matches.
        const auto emptied =
            list.indexOf(QRegularExpression(QStringLiteral("^ALTER PROCEDURE P\\b.*SUSPEND; END$"),
                                            QRegularExpression::DotMatchesEverythingOption));
        const auto dropped = list.indexOf(QStringLiteral("DROP TABLE GONE"));
        qsizetype restored = -1;
        // Finds the first statement reading KEEP. If the altered text above also read KEEP,
        // restored would equal emptied and the last check would fail.
        for (qsizetype i = 0; i < list.size() && restored < 0; ++i)
            if (list[i].contains(QStringLiteral("FROM KEEP")))
                restored = i;
        QVERIFY2(emptied >= 0, qPrintable(list.join('\n')));
        // The required order is: alter P, then drop GONE, then restore P with its master body.
        QVERIFY(dropped > emptied);
        QVERIFY2(restored > dropped, qPrintable(list.join('\n')));

        // Comparing a structure with itself gives no work. The statement list then ends with its
        // header line, SET AUTODDL ON.
        TDBComparer same;
        same.DBStructureMaster = &m;
        same.DBStructureTarget = &m;
        QVERIFY(same.Compare());
        QVERIFY(!same.statements().hasWork());
        QVERIFY(texts(same.statements()).last() == QStringLiteral("SET AUTODDL ON"));
    }

    // Servers before Firebird 3 get the system-table statements; Firebird 3 gets DDL.
    void olderServers_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("masterColumn");
        QTest::addColumn<QString>("targetColumn");
        QTest::addColumn<QString>("statement");
        const int ib5 = int(TServerVersion::st_InterBase_5x);
        const int fb15 = int(TServerVersion::st_FireBird_15);
        const int fb3 = int(TServerVersion::st_FireBird_3x);
        // For the oldest server, a wider column type is written straight into the system tables,
        // with length 4 and type 8 for INTEGER.
        QTest::newRow("widen, old server")
            << ib5 << "C INTEGER"
            << "C SMALLINT"
            << "UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=4, RDB$FIELD_TYPE=8 WHERE "
               "RDB$FIELD_NAME=(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS "
               "WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T')";
        QTest::newRow("widen, firebird 1.5") << fb15 << "C INTEGER"
                                             << "C SMALLINT"
                                             << "ALTER TABLE T ALTER COLUMN C TYPE INTEGER";
        // On Firebird 1.5, NOT NULL is set through RDB$NULL_FLAG. On Firebird 3 it is DDL.
        QTest::newRow("not null, firebird 1.5") << fb15 << "C INTEGER NOT NULL"
                                                << "C INTEGER"
                                                << "UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = 1 WHERE "
                                                   "RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T'";
        QTest::newRow("not null, firebird 3") << fb3 << "C INTEGER NOT NULL"
                                              << "C INTEGER"
                                              << "ALTER TABLE T ALTER COLUMN C SET NOT NULL";
        // On Firebird 1.5 a new default starts with a helper domain named IBCXXX.
        QTest::newRow("default, firebird 1.5") << fb15 << "C INTEGER DEFAULT 4"
                                               << "C INTEGER"
                                               << "CREATE DOMAIN IBCXXX AS INTEGER DEFAULT 4";
        QTest::newRow("default, firebird 3") << fb3 << "C INTEGER DEFAULT 4"
                                             << "C INTEGER"
                                             << "ALTER TABLE T ALTER COLUMN C SET DEFAULT 4";
        // What Firebird 3 cannot narrow is said in a comment, never left out.
        QTest::newRow("narrowing, firebird 3")
            << fb3 << "C SMALLINT"
            << "C INTEGER"
            << "/* DataType conversion not supported: \r\nALTER TABLE T ALTER COLUMN C TYPE SMALLINT */";
        QTest::newRow("truncation, firebird 3")
            << fb3 << "C VARCHAR(5)"
            << "C VARCHAR(9)"
            << "/* DataType conversion not supported: \r\nALTER TABLE T ALTER COLUMN C TYPE VARCHAR(5) */";
    }
    void olderServers() {
        QFETCH(int, version);
        QFETCH(QString, masterColumn);
        QFETCH(QString, targetColumn);
        QFETCH(QString, statement);
        qm::test::TestDb masterDb(QStringLiteral("m.fdb"));
        qm::test::TestDb targetDb(QStringLiteral("t.fdb"));
        masterDb.exec({QStringLiteral("CREATE TABLE T (ID INTEGER, %1)").arg(masterColumn)});
        targetDb.exec({QStringLiteral("CREATE TABLE T (ID INTEGER, %1)").arg(targetColumn)});
        masterDb.detach();
        targetDb.detach();
        QStringList errors;
        TDBStructure m;
        TDBStructure t;
        QVERIFY(readInto(masterDb.path(), m, errors));
        QVERIFY(readInto(targetDb.path(), t, errors));
        // The version is set both on the target structure's options and on the comparer's server
        // options.
        t.objs.ServerOptions.SQLServerVersion = TServerVersion(version);
        TDBComparer comparer;
        comparer.IBServerOptions.SQLServerVersion = TServerVersion(version);
        comparer.DBStructureMaster = &m;
        comparer.DBStructureTarget = &t;
        QVERIFY(comparer.Compare());
        const QStringList list = texts(comparer.statements());
        const qsizetype header = list.indexOf(QStringLiteral("SET AUTODDL ON"));
        QStringList work;
        for (qsizetype i = header + 1; i < list.size(); ++i)
            if (!list[i].isEmpty() && !list[i].startsWith(QStringLiteral("/* Alter Table")))
                work << list[i];
        // The first statement of the change (the rest follows from it).
        QCOMPARE(work.value(0), statement);
    }

    void olderServerDomains_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("masterDomain");
        QTest::addColumn<QString>("targetDomain");
        QTest::addColumn<QString>("statement");
        const int ib5 = int(TServerVersion::st_InterBase_5x);
        const int fb15 = int(TServerVersion::st_FireBird_15);
        const int fb3 = int(TServerVersion::st_FireBird_3x);
        // On InterBase 5, adding a CHECK goes through the helper domain IBC$TEMP.
        QTest::newRow("check, interbase 5") << ib5 << "INTEGER CHECK (VALUE > 0)"
                                            << "INTEGER"
                                            << "CREATE DOMAIN IBC$TEMP AS INTEGER CHECK (VALUE > 0)";
        // On Firebird 1.5, a changed CHECK first drops the old constraint.
        QTest::newRow("check, firebird 1.5") << fb15 << "INTEGER CHECK (VALUE > 0)"
                                             << "INTEGER CHECK (VALUE > 1)"
                                             << "ALTER DOMAIN D DROP CONSTRAINT";
        // A scale change on InterBase 5 is written into RDB$FIELDS. Scale -3 gives NUMERIC(9,3).
        QTest::newRow("scale, interbase 5")
            << ib5 << "NUMERIC(9,3)"
            << "NUMERIC(9,2)"
            << "UPDATE RDB$FIELDS SET RDB$FIELD_SCALE = -3\r\n  WHERE RDB$FIELD_NAME='D'";
        QTest::newRow("length, firebird 3") << fb3 << "VARCHAR(20)"
                                            << "VARCHAR(10)"
                                            << "ALTER DOMAIN D TYPE VARCHAR(20)";
        QTest::newRow("not null, firebird 3") << fb3 << "INTEGER NOT NULL"
                                              << "INTEGER"
                                              << "ALTER DOMAIN D SET NOT NULL";
        QTest::newRow("not null, firebird 1.5")
            << fb15 << "INTEGER NOT NULL"
            << "INTEGER"
            << "Update Rdb$Fields set Rdb$Null_Flag = 1\r\nwhere Rdb$Field_Name='D'";
    }
    void olderServerDomains() {
        QFETCH(int, version);
        QFETCH(QString, masterDomain);
        QFETCH(QString, targetDomain);
        QFETCH(QString, statement);
        qm::test::TestDb masterDb(QStringLiteral("m.fdb"));
        qm::test::TestDb targetDb(QStringLiteral("t.fdb"));
        masterDb.exec({QStringLiteral("CREATE DOMAIN D AS %1").arg(masterDomain)});
        targetDb.exec({QStringLiteral("CREATE DOMAIN D AS %1").arg(targetDomain)});
        masterDb.detach();
        targetDb.detach();
        QStringList errors;
        TDBStructure m;
        TDBStructure t;
        QVERIFY(readInto(masterDb.path(), m, errors));
        QVERIFY(readInto(targetDb.path(), t, errors));
        t.objs.ServerOptions.SQLServerVersion = TServerVersion(version);
        TDBComparer comparer;
        comparer.IBServerOptions.SQLServerVersion = TServerVersion(version);
        comparer.DBStructureMaster = &m;
        comparer.DBStructureTarget = &t;
        QVERIFY(comparer.Compare());
        const QStringList list = texts(comparer.statements());
        const qsizetype banner = list.indexOf(QStringLiteral("/* Alter Domains... */"));
        QVERIFY2(banner > 0, qPrintable(list.join('\n')));
        QCOMPARE(list.value(banner + 1), statement);
    }

    void missingStructures() {
        TDBComparer comparer;
        QStringList errors;
        comparer.OnErrorMessage = [&](const QString& e) { errors << e; };
        // With nothing assigned, Compare reports only the missing target structure.
        QVERIFY(!comparer.Compare());
        QCOMPARE(errors, QStringList{QStringLiteral(
                             "TDBComparer(DBComparer): property DBStructureTarget not assigned.")});
        errors.clear();
        // Extract likewise reports only the missing target reader, which matches the target-first
        // order seen in extractThenCompare.
        QVERIFY(!comparer.Extract());
        QCOMPARE(errors, QStringList{QStringLiteral(
                             "TDBComparer(DBComparer): property ExtractorTarget not assigned.")});
    }

    // The comparer runs both readers itself and compares what they read.
    void extractThenCompare() {
        qm::test::TestDb masterDb(QStringLiteral("m.fdb"));
        qm::test::TestDb targetDb(QStringLiteral("t.fdb"));
        masterDb.exec({"CREATE TABLE T (A INTEGER)", "CREATE GENERATOR G"});
        targetDb.exec({"CREATE TABLE T (A INTEGER)"});
        masterDb.detach();
        targetDb.detach();
        TIBDBExtract masterReader;
        TIBDBExtract targetReader;
        masterReader.Connection.DatabaseName = masterDb.path();
        targetReader.Connection.DatabaseName = targetDb.path();
        TDBStructure m;
        TDBStructure t;
        TDBComparer comparer;
        // With readers assigned, Extract runs both of them and fills the two structures itself.
        comparer.ExtractorMaster = &masterReader;
        comparer.ExtractorTarget = &targetReader;
        comparer.DBStructureMaster = &m;
        comparer.DBStructureTarget = &t;
        // Tables are left out of the kinds. Both databases have T, and G exists only in the
        // master.
        comparer.CompareObjects.erase(TCompareObject::coTable);
        QStringList order;
        // The callbacks record that the target is read before the master.
        comparer.OnBeforeExtractTarget = [&] { order << QStringLiteral("target"); };
        comparer.OnBeforeExtractMaster = [&] { order << QStringLiteral("master"); };
        QVERIFY(comparer.Extract());
        QCOMPARE(order, (QStringList{QStringLiteral("target"), QStringLiteral("master")}));
        QVERIFY(m.objs.tables.empty()); // only the compared kinds are read
        QVERIFY(comparer.Compare());
        // The generator that exists only in the master is created in the resulting script.
        QVERIFY(texts(comparer.statements()).contains(QStringLiteral("CREATE GENERATOR G")));
    }

private:
    // Returns true only when add throws std::invalid_argument with the "Unknown DbObject to add ("
    // prefix. If nothing is thrown it returns false, and any other exception type propagates.
    static bool objsAddRejectsColumns() {
        TObjs objs;
        try {
            objs.add(std::make_unique<TFldData>(QStringLiteral("C"), TFldData::Role::Column));
        } catch (const std::invalid_argument& e) {
            return QString::fromUtf8(e.what()).startsWith(QStringLiteral("Unknown DbObject to add ("));
        }
        return false;
    }
};

QTEST_GUILESS_MAIN(tst_ComparerModel)
#include "tst_comparermodel.moc"
