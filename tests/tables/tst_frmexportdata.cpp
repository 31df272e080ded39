/*
 * Exercises the export window that turns a result grid into INSERT or UPDATE statements and sends
 * them to a file, the clipboard or the script executor. Each test starts from a fresh database
 * whose table T has two rows, a transaction, a grid dataset over it and a test host. The Ask
 * handler is replaced so that every message is recorded in m_messages instead of being shown.
 * window() opens the dataset and prepares the same query for column descriptors, then builds the
 * window over both. The export keeps running after exportClick returns, so tests wait on
 * isExporting before checking messages, files, the clipboard or the opened executor.
 */
#include "app/ProgramWindows.h"
#include "core/GridDataset.h"
#include "core/IniFile.h"
#include "core/Language.h"
#include "fb/Statement.h"
#include "sqltools/TfrmSQLEditor.h"
#include "sqltools/TfrmScriptExecute.h"
#include "support/Screenshots.h"
#include "support/TestDb.h"
#include "support/TestHost.h"
#include "tables/TfrmExportData.h"
#include "tables/WhenModal.h"
#include "widgets/Ask.h"
#include "widgets/SqlTextEdit.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;
using namespace qm::tables;

class TestFrmExportData : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fieldListAndOptions();
    void exportToFileAfterTheMessageOrder();
    void unwritableFileIsAnError();
    void clipboardAndExecutor();
    void missingChoicesAreRefused();
    void cancelStopsTheExport();
    void sqlEditorOpensIt();
    void englishTexts();

private:
    // The export window over "SELECT … FROM T", with the dataset of a result grid.
    std::unique_ptr<TfrmExportData>
    window(const QString& sql = QStringLiteral("SELECT ID, NOME FROM T ORDER BY ID"));
    // QTRY_VERIFY_WITH_TIMEOUT keeps the event loop running while the export finishes. It fails
    // the test if isExporting is still true after 60 seconds.
    void waitForExport(TfrmExportData* w) { QTRY_VERIFY_WITH_TIMEOUT(!w->isExporting(), 60000); }

    std::unique_ptr<test::TestDb> m_db;
    std::unique_ptr<fb::Transaction> m_transaction;
    std::unique_ptr<core::GridDataset> m_result;
    std::unique_ptr<test::TestHost> m_host;
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_messages; // every message shown, in order ("!" before errors)
};

void TestFrmExportData::init() {
    m_db = std::make_unique<test::TestDb>();
    // Row 7 holds an embedded quote, a four-decimal number and a fractional timestamp, so quoting
    // and literal formatting are checked. Row 8 is all NULL except the key, so NULL output is
    // checked.
    m_db->exec({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), VALOR NUMERIC(18,4), "
                "QUANDO TIMESTAMP)",
                "INSERT INTO T VALUES (7, 'O''Hara', 12.3456, '2024-01-02 03:04:05.6789')",
                "INSERT INTO T VALUES (8, NULL, NULL, NULL)"});
    m_transaction = std::make_unique<fb::Transaction>(m_db->attachment());
    m_result = std::make_unique<core::GridDataset>();
    m_result->setTransaction(m_transaction.get());
    m_host = std::make_unique<test::TestHost>();
    m_dir = test::makeTempDir();
    m_messages.clear();
    // Errors are stored with a leading '!' so tests can tell them from plain messages. Every
    // question is answered true, so any confirmation the window asks for goes ahead.
    widgets::Ask::setHandler([this](const widgets::Ask::Request& r) {
        m_messages << (r.icon == widgets::Ask::Icon::Error ? u'!' + r.text : r.text);
        return widgets::Ask::Answer{true, {}};
    });
    app::registerProgramWindows();
}

// The handler goes back to its default first. The dataset holds a raw pointer to the transaction,
// and the transaction was built from the database's attachment, so they are destroyed dataset,
// then transaction, then database. m_dir is left alone and replaced by the next init.
void TestFrmExportData::cleanup() {
    widgets::Ask::setHandler({});
    m_host.reset();
    m_result.reset();
    m_transaction.reset();
    m_db.reset();
}

// The dataset and a prepared statement both take the same SQL: the statement supplies the column
// descriptors and the dataset supplies the rows. The window keeps the raw m_result pointer, so it
// must be gone before cleanup resets the dataset.
std::unique_ptr<TfrmExportData> TestFrmExportData::window(const QString& sql) {
    m_result->open(sql);
    fb::Statement st(*m_transaction);
    st.prepare(sql);
    auto w =
        std::make_unique<TfrmExportData>(sqltools::resultColumnDescriptors(st.columns()), m_result.get());
    w->show();
    return w;
}

void TestFrmExportData::fieldListAndOptions() {
    auto w = window(QStringLiteral("SELECT ID, NOME, VALOR, QUANDO FROM T"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Exportar Dados para Script"));
    QCOMPARE(w->edtTableName->text(), QStringLiteral("T"));
    QCOMPARE(w->grdCampos->rowCount(), 4);
    // Column 4 of the field grid holds the declared type text of each selected column.
    QCOMPARE(w->grdCampos->item(1, 4)->text(), QStringLiteral("VARCHAR(20)"));
    QCOMPARE(w->grdCampos->item(2, 4)->text(), QStringLiteral("NUMERIC(18,4)"));
    QCOMPARE(w->grdCampos->item(3, 4)->text(), QStringLiteral("DATE"));
    // In the default INSERT mode only check column 0 is shown; check columns 1 and 2, used by
    // UPDATE, are hidden.
    QVERIFY(!w->grdCampos->isColumnHidden(0) && w->grdCampos->isColumnHidden(1) &&
            w->grdCampos->isColumnHidden(2));
    QVERIFY(w->edtFileName->isEnabled());
    test::saveScreenshot(w.get(), QStringLiteral("frmExportData_insert"));
    // Index 1 of spExportas is the UPDATE form: columns 1 ("U") and 2 ("W") appear and column 0 is
    // hidden.
    w->spExportas->setCurrentIndex(1);
    QVERIFY(w->grdCampos->isColumnHidden(0) && !w->grdCampos->isColumnHidden(1) &&
            !w->grdCampos->isColumnHidden(2));
    // Index 1 of spExportinto is the clipboard, which needs no file name, so the file edit is
    // disabled.
    w->spExportinto->setCurrentIndex(1);
    QVERIFY(!w->edtFileName->isEnabled());
    // "Marcar Todos" on column "W", "Desmarcar Todos" on "U".
    w->setAllChecked(2, true);
    w->setAllChecked(1, false);
    // Column 2 was set on and column 1 off for every row, so each field must have where set and
    // update clear.
    for (const ExportField& f : w->fields())
        QVERIFY(f.where && !f.update);
    QVERIFY(w->ppMarcar->findChild<QAction*>("mnuMarcarTodos"));
    test::saveScreenshot(w.get(), QStringLiteral("frmExportData_update"));
    // Typed names are upper case.
    w->edtTableName->clear();
    // keyClicks types real key events, so this checks the editor's upper-casing rather than a
    // setText path.
    QTest::keyClicks(w->edtTableName, "copia");
    QCOMPARE(w->edtTableName->text(), QStringLiteral("COPIA"));
}

// Every row goes to the file; the success message comes once the file is written.
void TestFrmExportData::exportToFileAfterTheMessageOrder() {
    // The default query selects only ID and NOME, so each INSERT lists just those two columns. The
    // quote is doubled, NULL is written bare and each line ends in "\r\n".
    auto w = window();
    const QString file = m_dir->filePath("t.sql");
    w->edtFileName->setText(file);
    w->exportClick();
    waitForExport(w.get());
    QCOMPARE(m_messages, QStringList{"2 foram exportados com sucesso!"});
    // After the success message the dialog closes as accepted.
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()),
             QStringLiteral("INSERT INTO T (ID, NOME) VALUES (7, 'O''Hara');\r\n"
                            "INSERT INTO T (ID, NOME) VALUES (8, NULL);\r\n"));
}

void TestFrmExportData::unwritableFileIsAnError() {
    auto w = window();
    // The folder does not exist, so opening the file fails. The single message must be an error
    // naming the path, and the window stays open.
    w->edtFileName->setText(QStringLiteral("/no/such/folder/t.sql"));
    w->exportClick();
    waitForExport(w.get());
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().startsWith(u'!'), qPrintable(m_messages.first()));
    QVERIFY(m_messages.first().contains(QStringLiteral("/no/such/folder/t.sql")));
    QVERIFY(w->isVisible());
    test::saveScreenshot(w.get(), QStringLiteral("frmExportData_error"));
}

void TestFrmExportData::clipboardAndExecutor() {
    {
        auto w = window(QStringLiteral("SELECT ID, VALOR, QUANDO FROM T ORDER BY ID"));
        w->spExportas->setCurrentIndex(1);
        // Clears "U" on every row, then marks VALOR and QUANDO (rows 1, 2) to be updated and ID
        // (row 0) as the "W" key. The expected text joins SET items with bare "\r", writes the
        // timestamp as a TIMESTAMP literal and ends each statement with ";\r\r\n".
        w->setAllChecked(1, false);
        w->grdCampos->item(1, 1)->setCheckState(Qt::Checked);
        w->grdCampos->item(2, 1)->setCheckState(Qt::Checked);
        w->grdCampos->item(0, 2)->setCheckState(Qt::Checked);
        w->spExportinto->setCurrentIndex(1);
        w->exportClick();
        waitForExport(w.get());
        QCOMPARE(
            QApplication::clipboard()->text(),
            QStringLiteral(
                "UPDATE T SET \r    VALOR = 12.3456,  \r    QUANDO = TIMESTAMP '2024-01-02 03:04:05.6789'"
                "\rWHERE (ID = 7);\r\r\n"
                "UPDATE T SET \r    VALOR = NULL,  \r    QUANDO = NULL\rWHERE (ID = 8);\r\r\n"));
    }
    auto w = window();
    // Index 2 is "Script Executor" (see englishTexts). The script goes to a TfrmScriptExecute
    // opened through the test host, and the success message is still shown.
    w->spExportinto->setCurrentIndex(2);
    w->exportClick();
    waitForExport(w.get());
    QCOMPARE(m_host->opened.size(), 1);
    auto* executor = qobject_cast<sqltools::TfrmScriptExecute*>(m_host->opened.first().data());
    QVERIFY(executor);
    QVERIFY(executor->synSQL->text().startsWith(
        QStringLiteral("INSERT INTO T (ID, NOME) VALUES (7, 'O''Hara');")));
    QCOMPARE(m_messages.last(), QStringLiteral("2 foram exportados com sucesso!"));
}

void TestFrmExportData::missingChoicesAreRefused() {
    auto w = window();
    w->spExportas->setCurrentIndex(1);
    w->spExportinto->setCurrentIndex(1);
    w->exportClick(); // no "W": every UPDATE would change every row
    // The check happens before any export starts: isExporting stays false and the one message
    // names "W".
    QVERIFY(!w->isExporting());
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().contains(QStringLiteral("\"W\"")));
    // With the file target back and a "W" column chosen, the empty file name is the next refusal
    // and gives a second message.
    w->spExportinto->setCurrentIndex(0);
    w->grdCampos->item(0, 2)->setCheckState(Qt::Checked);
    w->exportClick(); // no file name
    QCOMPARE(m_messages.size(), 2);
    QVERIFY(w->isVisible() && !w->isExporting());
}

// Stopping the progress dialog stops the export: no message, the file is left as it was.
void TestFrmExportData::cancelStopsTheExport() {
    // A result far too long to end by itself (10^9 rows): only the cancel ends the export.
    m_db->exec({"CREATE TABLE BIG (ID INTEGER)",
                "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1000) "
                "DO BEGIN INSERT INTO BIG VALUES (:I); I = I + 1; END END"});
    // BIG has 1000 rows, so the triple cross join yields 1000 × 1000 × 1000 rows.
    auto w = window(QStringLiteral("SELECT A.ID FROM BIG A, BIG B, BIG C"));
    const QString file = m_dir->filePath("big.sql");
    w->edtFileName->setText(file);
    w->exportClick();
    // The progress dialog exists only while exporting, so both are checked right after
    // exportClick.
    QVERIFY(w->isExporting());
    QVERIFY(w->progress);
    test::saveScreenshot(w->progress, QStringLiteral("frmExportData_progress"));
    w->progress->findChild<QPushButton*>()->click(); // the dialog's "Cancelar"
    waitForExport(w.get());
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
    // After the cancel the target file does not exist at all.
    QVERIFY(!QFile::exists(file));
    QVERIFY(w->isVisible());
}

void TestFrmExportData::sqlEditorOpensIt() {
    sqltools::TfrmSQLEditor editor;
    // Running SpTBXItem1 executes the text; the export action is only checked once the run has
    // ended.
    editor.setConnection({m_db->path(), {}, "SYSDBA", {}, {}, "Teste"});
    editor.show();
    editor.activeEditor()->setText(QStringLiteral("SELECT ID, NOME FROM T ORDER BY ID"));
    editor.findChild<QAction*>("SpTBXItem1")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!editor.isRunning(), 20000);
    QAction* exportAction = editor.findChild<QAction*>("mnuExportData");
    QVERIFY(exportAction->isEnabled());
    const QString file = m_dir->filePath("editor.sql");
    bool seen = false;
    // The callback is registered before the trigger because the export window opens modally. Only
    // the callback can fill the file name and press "Exportar" while it is open.
    test::whenModal<TfrmExportData>([&](TfrmExportData* w) {
        seen = true;
        QCOMPARE(w->grdCampos->rowCount(), 2);
        w->edtFileName->setText(file);
        w->btnExportar->click();
    });
    exportAction->trigger();
    QVERIFY(seen);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // One INSERT per row of the two-row result.
    QCOMPARE(f.readAll().count("INSERT INTO T (ID, NOME)"), 2);
}

void TestFrmExportData::englishTexts() {
    // Loads the English language file from the source tree into the shared language state read by
    // the windows.
    const QString file = QStringLiteral(QM_SOURCE_DIR "/Languages/en_us.ini");
    core::lang().LanguageFile = file;
    core::lang().LanguageIni = std::make_shared<core::IniFile>(file);
    {
        auto w = window();
        QCOMPARE(w->windowTitle(), QStringLiteral("Export Data to Script"));
        QCOMPARE(w->spExportinto->itemText(2), QStringLiteral("Script Executor"));
        QCOMPARE(w->grdCampos->horizontalHeaderItem(3)->text(), QStringLiteral("Field Name"));
        QCOMPARE(w->btnExportar->text(), QStringLiteral("Export"));
        test::saveScreenshot(w.get(), QStringLiteral("frmExportData_english"));
        // Exports to the clipboard so no file name is needed, and checks that the success message
        // is translated too.
        w->spExportinto->setCurrentIndex(1);
        w->exportClick();
        waitForExport(w.get());
        QCOMPARE(m_messages, QStringList{"2 were exported successfully!"});
    }
    // The window's inner scope has ended, so the global language state can be reset here for
    // anything that runs after.
    core::lang() = core::LanguageState{};
}

QTEST_MAIN(TestFrmExportData)
#include "tst_frmexportdata.moc"
