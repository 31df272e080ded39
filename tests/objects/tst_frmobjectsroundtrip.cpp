// Saving unchanged: every domain, generator, exception and UDF of a rich fixture is opened in its window,
// saved without a change (as a user who touched a cell and typed the same value saves it) and renamed
// there and back; the comparer and isql-fb's own extract then find no difference against an untouched
// copy, and the generators hold the same values.
#include "comparer/CompareRun.h"
#include "comparer/IsqlOracle.h"
#include "core/DatabaseConnection.h"
#include "core/Identifiers.h"
#include "ddl/DdlRun.h"
#include "ddl/TfrmExecuteScript.h"
#include "fb/Statement.h"
#include "objects/TfrmDomains.h"
#include "objects/TfrmExceptions.h"
#include "objects/TfrmGeradoresWnd.h"
#include "objects/TfrmUDFs.h"
#include "support/QueryRows.h"
#include "support/TestDb.h"
#include "support/TestHost.h"
#include "widgets/Ask.h"

#include <QTableView>
#include <QtTest>

using namespace qm;
using namespace qm::objects;

namespace {

// Writes through the grid's model, as an editor would, and fails the test if the model refuses the
// value.
void setCell(TfrmWorkList& w, int row, int column, const QVariant& value) {
    QAbstractItemModel* m = w.cxGrid1->model();
    QVERIFY(m->setData(m->index(row, column), value));
}

// Reads the edit text of a cell rather than its display text, so writing it back through setCell
// hands the model the same value it already holds.
QString cell(TfrmWorkList& w, int row, int column) {
    return w.cxGrid1->model()->index(row, column).data(Qt::EditRole).toString();
}

// Renames every row given to name + "_X", saves, renames back and saves again.
void renameThereAndBack(TfrmWorkList& w, int nameColumn, const QList<int>& rows) {
    // All names are read before any is changed, so the second pass restores each row's original
    // name and not one already suffixed with "_X".
    QStringList names;
    for (int row : rows)
        names << cell(w, row, nameColumn);
    for (int i = 0; i < rows.size(); ++i)
        setCell(w, rows[i], nameColumn, names[i] + QStringLiteral("_X"));
    // The first save must run the renames; a rename the server refused would make this fail before
    // the names are restored.
    QVERIFY(w.save());
    for (int i = 0; i < rows.size(); ++i)
        setCell(w, rows[i], nameColumn, names[i]);
    QVERIFY(w.save());
}

} // namespace

// One test: a rich database edited through the object windows without real changes must end up
// equal to an untouched copy of itself.
class TestFrmObjectsRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void saveUnchangedLeavesNoDifference();
};

void TestFrmObjectsRoundTrip::saveUnchangedLeavesNoDifference() {
    // The fixture is built once and then copied, so both files start from the same bytes and any
    // later difference comes from the windows' saves.
    const auto dir = test::makeTempDir();
    const QString edited = dir->filePath(QStringLiteral("edited.fdb"));
    const QString untouched = dir->filePath(QStringLiteral("untouched.fdb"));
    QString error = test::isqlCreateDatabase(edited);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    error =
        test::isqlRunFile(edited, QStringLiteral(QM_SOURCE_DIR "/tests/objects/fixtures/rich_objects.sql"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(QFile::copy(edited, untouched));

    QStringList ran;
    QList<widgets::Ask::Request> asked;
    // Any question or message from the windows is recorded and answered with a default Answer; the
    // list is later required to stay empty, so a single question fails the test.
    widgets::Ask::setHandler([&](const widgets::Ask::Request& r) {
        asked << r;
        return widgets::Ask::Answer{};
    });
    // Stands in for the DDL dialog: each script is run and committed at once, and its text is kept
    // with any server error appended, so the loop after the windows close can report which script
    // failed.
    ddl::setDdlRunner(
        [&](const core::ConnectionValues& target, const QString& text, const QString&, bool split) {
            QString e;
            const bool ok = ddl::runAndCommit(target, text, split, &e);
            ran << text + (ok ? QString() : QStringLiteral("\n--- error: ") + e);
            return ok;
        });
    auto connection = std::make_shared<core::DatabaseConnection>(
        core::ConnectionValues{edited, {}, QStringLiteral("SYSDBA"), {}, {}, {}});
    connection->connect();
    core::TItemKind r;
    r.DatabaseName = edited;
    r.ConnectionName = QStringLiteral("Rich");
    r.UserName = QStringLiteral("SYSDBA");
    r.Database = connection;
    // Each call opens its own transaction on the window's connection and returns the first column
    // of every row.
    const auto names = [&](const QString& sql) {
        fb::Transaction tr(connection->attachment());
        return fb::queryStrings(tr, sql);
    };
    const QStringList generators =
        names("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1");
    // Builds one read-only column per generator; GEN_ID with step 0 returns the value without
    // moving it. For generators A and B this gives SELECT GEN_ID("A", 0), GEN_ID("B", 0) FROM
    // RDB$DATABASE.
    const QString values = QStringLiteral("SELECT ") + [&] {
        QStringList columns;
        for (const QString& g : generators)
            columns << QStringLiteral("GEN_ID(\"%1\", 0)").arg(g);
        return columns.join(QStringLiteral(", "));
    }() + QStringLiteral(" FROM RDB$DATABASE");
    {
        // The block ends the windows' and the host's lives before the connection is closed.
        test::TestHost host;
        TfrmGeradoresWnd gw(r);
        gw.AddGenerators(generators);
        QCOMPARE(gw.model()->rowCount(), generators.size());
        QList<int> unused;
        for (int row = 0; row < generators.size(); ++row) {
            // Writing each value back unchanged marks the row as edited, so save() has something
            // to write.
            setCell(gw, row, GeneratorList::Value, cell(gw, row, GeneratorList::Value));
            // S_USED is left out of the rename; every other generator is renamed there and back.
            if (generators[row] != QStringLiteral("S_USED"))
                unused << row;
        }
        QVERIFY(gw.save());
        // The script for unchanged values must still carry S_STEP's value digit for digit in a SET
        // GENERATOR statement.
        QVERIFY(ran.last().contains(QStringLiteral("SET GENERATOR S_STEP TO 9000000000000000000;")));
        renameThereAndBack(gw, GeneratorList::Name, unused);
        QVERIFY2(asked.isEmpty(), qPrintable(asked.isEmpty() ? QString() : asked.first().text));

        TfrmDomains dw(r);
        const QStringList domains =
            names("SELECT RDB$FIELD_NAME FROM RDB$FIELDS WHERE RDB$FIELD_NAME NOT STARTING "
                  "'RDB$' AND RDB$SYSTEM_FLAG = 0 ORDER BY 1");
        dw.AddDomains(domains);
        QCOMPARE(dw.model()->rowCount(), domains.size());
        QList<int> all;
        for (int row = 0; row < domains.size(); ++row) {
            // Only the editable columns before DomainList::NotNull are touched, each set to the
            // value it already shows.
            for (int column = 0; column < DomainList::NotNull; ++column)
                if (dw.model()->flags(dw.model()->index(row, column)) & Qt::ItemIsEditable)
                    setCell(dw, row, column, dw.model()->index(row, column).data(Qt::EditRole));
            all << row;
        }
        // Nothing changed, nothing to run.
        QCOMPARE(dw.list()->script(), QString());
        // An empty script leaves save() with nothing to run, and it then reports false.
        QVERIFY(!dw.save());
        renameThereAndBack(dw, DomainList::Name, all);
        // The type texts recreate each type that Firebird lets change: the same type, altered in place.
        QStringList retyped;
        // Blob, array and collated domains are skipped; for every other domain an ALTER DOMAIN ...
        // TYPE with its own type must be accepted by the server.
        for (int row = 0; row < domains.size(); ++row) {
            const DomainDefinition d = dw.list()->definition(row);
            if (!d.isBlob() && !d.isArray() && d.type.collation.isEmpty())
                retyped << QStringLiteral("ALTER DOMAIN %1 TYPE %2;")
                               .arg(core::quoteIdentifier(d.name),
                                    core::columnTypeDeclaration(d.type, {true}));
        }
        // The fixture has four domains of the skipped kinds, so every other domain must give one
        // statement.
        QCOMPARE(retyped.size(), domains.size() - 4);
        QString typeError;
        // The statements are run split, one at a time, outside the windows and the recording
        // runner.
        QVERIFY2(ddl::runAndCommit(r.connection(), retyped.join(QStringLiteral("\r\n")), true, &typeError),
                 qPrintable(typeError));

        TfrmExceptions ew(r);
        const QStringList exceptions =
            names("SELECT RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1");
        QList<int> unusedExceptions;
        for (const QString& e : exceptions) {
            ew.AddException(e);
            // AddException appends one row, so the last row belongs to the exception just added.
            const int row = ew.model()->rowCount() - 1;
            setCell(ew, row, ExceptionList::Message, cell(ew, row, ExceptionList::Message));
            if (e != QStringLiteral("E_USED"))
                unusedExceptions << row;
        }
        QVERIFY(ew.save());
        renameThereAndBack(ew, ExceptionList::Name, unusedExceptions);

        TfrmUDFs uw(r);
        const QStringList udfs = names(
            "SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
        for (const QString& u : udfs) {
            uw.AddUDF(u);
            const int row = uw.model()->rowCount() - 1;
            // Rewriting the library cell with its own text marks the UDF as edited, so it is saved
            // unchanged.
            setCell(uw, row, UdfList::Library, cell(uw, row, UdfList::Library));
        }
        QCOMPARE(uw.model()->rowCount(), udfs.size());
        QVERIFY(uw.save());
        QVERIFY2(asked.isEmpty(), qPrintable(asked.isEmpty() ? QString() : asked.first().text));
    }
    connection->disconnect();
    widgets::Ask::setHandler({});
    ddl::setDdlRunner({});
    // The runner never fails the test itself; each recorded script is checked here, and a failing
    // one is printed with its error.
    for (const QString& text : ran)
        QVERIFY2(!text.contains(QStringLiteral("--- error:")), qPrintable(text));

    // The untouched copy is the master; no errors and no work mean the comparer found nothing to
    // change in the edited file.
    comparer::CompareRun run;
    run.master.DatabaseName = untouched;
    run.target.DatabaseName = edited;
    const comparer::CompareRunResult result = run.run();
    QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join(u'\n')));
    QVERIFY2(!result.hasWork, qPrintable(result.script));
    // The saves must not have moved any generator.
    QCOMPARE(test::queryRows(edited, values), test::queryRows(untouched, values));
    const QString wanted = test::isqlExtract(untouched);
    const QString got = test::isqlExtract(edited);
    // Only the first point where the two extracts part is printed, before the test fails.
    if (wanted != got) {
        qInfo().noquote() << test::firstDifference(wanted, got);
        QFAIL("isql-fb -x of the saved database differs from the untouched copy");
    }
}

QTEST_MAIN(TestFrmObjectsRoundTrip)
#include "tst_frmobjectsroundtrip.moc"
