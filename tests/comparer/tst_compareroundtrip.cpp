// Round trips of the comparer: for each fixture folder (master.sql, target.sql, optional expected.sql)
// both databases are built with the script engine, compared, the script is checked against the expected
// one, applied to the target with zero errors (through the script executor, as the comparer window hands
// it over), and a second comparison must give only the header. The same is done the other way round
// (the target's structure applied to the master).
#include "comparer/TCustomSQLExec.h"
#include "comparer/TDBCConnectionFIB.h"
#include "comparer/TDBComparer.h"
#include "comparer/TIBDBExtract.h"
#include "comparer/TIBSQLExec.h"
#include "sqltools/ScriptExecutor.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <ibase.h>

using namespace qm::comparer;

namespace {

QString fixturesDir() {
    return QStringLiteral(QM_SOURCE_DIR "/tests/comparer/fixtures");
}

QString readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Runs a script (text) against a database with the script engine; returns the error texts.
QStringList runScript(const QString& database, const QString& text) {
    TDBCConnectionFIB connection;
    TIBSQLExec engine;
    QStringList errors;
    engine.DBCConnection = &connection;
    engine.ConnectOptions.DatabaseName = database;
    engine.ConnectOptions.UserName = QStringLiteral("SYSDBA");
    engine.OnErrorMessage = [&](const QString& e) { errors << e; };
    if (!engine.LoadScriptFromText(text))
        return errors;
    engine.ApplyOptionsToConnection();
    connection.Connect();
    engine.Execute();
    connection.Disconnect();
    return errors;
}

// Runs a comparison script as the script executor window does; returns the error texts.
QStringList applyScript(const QString& database, const QString& text) {
    qm::sqltools::ScriptExecutor executor;
    executor.connect(database, QStringLiteral("SYSDBA"), QString());
    QStringList errors;
    executor.run(text, [&](const qm::sqltools::ScriptError& e) { errors << e.message; });
    return errors;
}

bool readStructure(const QString& database, TDBStructure& structure, QStringList& errors) {
    TIBDBExtract reader;
    reader.Connection.DatabaseName = database;
    reader.DBStructure = &structure;
    reader.OnErrorMessage = [&](const QString& e) { errors << e; };
    return reader.Extract();
}

struct Comparison {
    QString script; // rendered
    QString body;   // the rendered script after its header
    bool work = false;
    QStringList errors;
};

Comparison compare(const QString& master, const QString& target) {
    Comparison c;
    TDBStructure m;
    TDBStructure t;
    if (!readStructure(master, m, c.errors) || !readStructure(target, t, c.errors))
        return c;
    TDBComparer comparer;
    comparer.DBStructureMaster = &m;
    comparer.DBStructureTarget = &t;
    comparer.OnErrorMessage = [&](const QString& e) { c.errors << e; };
    TCustomSQLExec engine;
    comparer.SQLExec = &engine;
    comparer.Compare();
    QStringList lines;
    engine.Render(lines, false);
    c.script = lines.join(QStringLiteral("\n"));
    const qsizetype start = lines.indexOf(QStringLiteral("SET AUTODDL ON;"));
    c.body = lines.mid(start + 1).join(QStringLiteral("\n")).trimmed();
    c.work = comparer.statements().hasWork();
    return c;
}

} // namespace

class tst_CompareRoundTrip : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("reverse");
        const QDir dir(fixturesDir());
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            QTest::newRow(qPrintable(name)) << dir.filePath(name) << false;
            QTest::newRow(qPrintable(name + QStringLiteral(" reversed"))) << dir.filePath(name) << true;
        }
    }

    void roundTrip() {
        QFETCH(QString, folder);
        QFETCH(bool, reverse);
        qm::test::TestDb masterDb(QStringLiteral("master.fdb"));
        qm::test::TestDb targetDb(QStringLiteral("target.fdb"));
        masterDb.detach();
        targetDb.detach();
        const QString masterSql = readFile(folder + QStringLiteral("/master.sql"));
        const QString targetSql = readFile(folder + QStringLiteral("/target.sql"));
        QVERIFY(!masterSql.isEmpty());
        QStringList errors = runScript(masterDb.path(), masterSql);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        errors = runScript(targetDb.path(), targetSql);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        const QString master = reverse ? targetDb.path() : masterDb.path();
        const QString target = reverse ? masterDb.path() : targetDb.path();

        const Comparison first = compare(master, target);
        QVERIFY2(first.errors.isEmpty(), qPrintable(first.errors.join('\n')));
        const QString expected =
            readFile(folder + QStringLiteral("/expected.sql")).remove(QLatin1Char('\r')).trimmed();
        if (!reverse && !expected.isEmpty() && first.body != expected) {
            qInfo().noquote() << "--- script body:\n" + first.body + "\n---";
            QFAIL("The script body differs from expected.sql");
        }

        errors = applyScript(target, first.script);
        QVERIFY2(errors.isEmpty(),
                 qPrintable(errors.join('\n') + QStringLiteral("\n--- script:\n") + first.script));

        const Comparison second = compare(master, target);
        QVERIFY2(second.errors.isEmpty(), qPrintable(second.errors.join('\n')));
        QVERIFY2(!second.work, qPrintable(QStringLiteral("second script:\n") + second.script +
                                          QStringLiteral("\n--- first script:\n") + first.script));
    }
};

QTEST_GUILESS_MAIN(tst_CompareRoundTrip)
#include "tst_compareroundtrip.moc"
