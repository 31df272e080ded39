// Round trips of the comparer: for each fixture folder (master.sql, target.sql, optional expected.sql)
// both databases are built with isql-fb (as real schemas are made), compared, the script is checked
// against the expected one, applied with zero errors (through the script executor into the target, as
// the comparer window hands it over, and through isql-fb into a copy), and the copy is checked twice: by
// an extract that does not use our reader (isql-fb -x of both databases, names the server generates
// normalised), which must be the master's, and by a second comparison, which must give only the header.
// The same is done the other way round (the target's structure applied to the master).
// A difference the script cannot make (a narrower type, say) stays: the fixture's leaves-differences
// file lists, as "forward: PATTERN" or "reversed: PATTERN", the lines of the extract that may differ in
// that direction. There the script must say what it leaves, and the second comparison must still
// report it. "same: PATTERN" lines may differ in both directions without being a difference (letter
// case the comparer deliberately ignores).
#include "comparer/IsqlOracle.h"
#include "comparer/TCustomSQLExec.h"
#include "comparer/TDBComparer.h"
#include "comparer/TIBDBExtract.h"
#include "sqltools/ScriptExecutor.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QtTest>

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

// Runs a comparison script as the script executor window does; returns the error texts.
QStringList applyScript(const QString& database, const QString& text) {
    qm::sqltools::ScriptExecutor executor;
    executor.connect(database, QStringLiteral("SYSDBA"), QString());
    QStringList errors;
    executor.run(text, [&](const qm::sqltools::ScriptError& e) { errors << e.message; });
    return errors;
}

// The patterns of extract lines a fixture's script leaves different in one direction ("same" lines
// only when asked for).
QList<QRegularExpression> leftDifferences(const QString& folder, bool reverse, bool same) {
    QList<QRegularExpression> patterns;
    const QString prefix = same      ? QStringLiteral("same: ")
                           : reverse ? QStringLiteral("reversed: ")
                                     : QStringLiteral("forward: ");
    for (const QString& line : readFile(folder + QStringLiteral("/leaves-differences")).split(u'\n'))
        if (line.startsWith(prefix))
            patterns << QRegularExpression(line.mid(prefix.size()).trimmed());
    return patterns;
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
    c.work = comparer.statements().hasDifferences();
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
        const auto dir = qm::test::makeTempDir();
        const QString masterPath = dir->filePath(QStringLiteral("master.fdb"));
        const QString targetPath = dir->filePath(QStringLiteral("target.fdb"));
        for (const auto& [path, file] : {std::pair{masterPath, QStringLiteral("/master.sql")},
                                         std::pair{targetPath, QStringLiteral("/target.sql")}}) {
            QString error = qm::test::isqlCreateDatabase(path);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            error = qm::test::isqlRunFile(path, folder + file);
            QVERIFY2(error.isEmpty(), qPrintable(file + QStringLiteral(": ") + error));
        }
        const QString master = reverse ? targetPath : masterPath;
        const QString target = reverse ? masterPath : targetPath;

        const Comparison first = compare(master, target);
        QVERIFY2(first.errors.isEmpty(), qPrintable(first.errors.join('\n')));
        const QString expected =
            readFile(folder + QStringLiteral("/expected.sql")).remove(QLatin1Char('\r')).trimmed();
        if (!reverse && !expected.isEmpty() && first.body != expected) {
            qInfo().noquote() << "--- script body:\n" + first.body + "\n---";
            QFAIL("The script body differs from expected.sql");
        }

        // The script goes twice into the target: through the script executor, as the comparer window
        // hands it over, which must run it without an error, and through isql-fb into a copy, which is
        // then judged (how the executor keeps a statement's text is tested with the executor, against
        // isql-fb).
        const QString copy = dir->filePath(QStringLiteral("target-isql.fdb"));
        QVERIFY(QFile::copy(target, copy));
        const QStringList errors = applyScript(target, first.script);
        const QString isqlError = qm::test::isqlRunScript(copy, first.script);
        if (!errors.isEmpty() || !isqlError.isEmpty()) {
            qInfo().noquote() << "--- script:\n" + first.script;
            QFAIL(qPrintable(QStringLiteral("executor: ") + errors.join(u'\n') +
                             QStringLiteral("\nisql-fb: ") + isqlError));
        }

        // The independent look: isql-fb's own extract of the databases.
        const QList<QRegularExpression> left = leftDifferences(folder, reverse, false);
        const QList<QRegularExpression> ignored = left + leftDifferences(folder, reverse, true);
        const QString wanted = qm::test::isqlExtract(master, ignored);
        const QString got = qm::test::isqlExtract(copy, ignored);
        if (wanted != got) {
            qInfo().noquote() << qm::test::firstDifference(wanted, got);
            qInfo().noquote() << "--- script:\n" + first.script;
            QFAIL("isql-fb -x of the target differs from the master's after the script");
        }

        const Comparison second = compare(master, copy);
        QVERIFY2(second.errors.isEmpty(), qPrintable(second.errors.join('\n')));
        if (!left.isEmpty()) {
            // What the script could not change is still a difference, and still said in the script.
            QVERIFY2(second.work && first.body.contains(QStringLiteral("not supported")),
                     qPrintable(first.script));
            return;
        }
        QVERIFY2(!second.work, qPrintable(QStringLiteral("second script:\n") + second.script +
                                          QStringLiteral("\n--- first script:\n") + first.script));
    }
};

QTEST_GUILESS_MAIN(tst_CompareRoundTrip)
#include "tst_compareroundtrip.moc"
