/*
 * Drives the data grid as a user would, against a real test database, and checks both what it
 * shows and what it writes. Each test builds a `Fixture` that creates table T with a given number
 * of rows, opens it through a `GridDataset` bound to a shown `DataGrid`, and replaces every dialog
 * with a handler that records titles, messages and errors. Tests then trigger the grid's named
 * actions and read back the dataset state, the model, the child widgets found by object name, and
 * the rows in the database through `Fixture::count`. Several tests also save screenshots of the
 * grid.
 */
#include "core/GridDataset.h"
#include "core/Language.h"
#include "fb/Statement.h"
#include "support/Screenshots.h"
#include "support/TestDb.h"
#include "widgets/Ask.h"
#include "widgets/DataGrid.h"
#include "widgets/DataGridChart.h"

#include <QAction>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QValueAxis>

using qm::core::GridDataset;
using qm::test::TestDb;
using qm::widgets::DataGrid;

namespace {

// Answers the grid's settings and messages: only the quick-filter setting is configurable, and
// only message 4 has a text.
class Environment : public qm::core::GridEnvironment {
public:
    // The value returned for section OPCOES_GRID, key FILTRA_RAPIDA; empty means the setting is
    // absent.
    QString filterRow;
    QString setting(const QString& section, const QString& key) const override {
        return section == QLatin1String("OPCOES_GRID") && key == QLatin1String("FILTRA_RAPIDA") ? filterRow
                                                                                                : QString();
    }
    QString message(int number) const override {
        return number == 4 ? QStringLiteral("Digite o valor do filtro") : QString();
    }
};

// A table window's data tab in small: the transaction, the dataset and the grid bound to it.
struct Fixture {
    // Members are destroyed in reverse order, so the grid goes before its dataset, the dataset
    // before its transaction, and the transaction before the database.
    TestDb db;
    std::unique_ptr<fb::Transaction> tr;
    GridDataset dataset;
    DataGrid grid;
    QStringList messages, errors, asked;
    QString answer;

    // Runs before the members are destroyed, so no dialog can reach a handler whose `this` is
    // gone.
    ~Fixture() { qm::widgets::Ask::setHandler({}); }
    // Row i has ID i, NAME "n" followed by i, AMOUNT i × 1.25, one fixed timestamp, and GRP "par"
    // for even i and "impar" for odd i. With 12 rows, for example, "impar" holds IDs 1, 3, …, 11,
    // which sum to 36, and amounts summing to 45. `batch` is the dataset's fetch size.
    explicit Fixture(int rows, int batch = 5) {
        db.exec({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), "
                                "AMOUNT NUMERIC(9,2), TS TIMESTAMP, GRP VARCHAR(5))"),
                 QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                     "INSERT INTO T VALUES (:I, 'n' || :I, :I * 1.25, "
                     "TIMESTAMP '2024-01-02 03:04:05.1234', TRIM(IIF(MOD(:I, 2) = 0, 'par', 'impar'))); "
                     "I = I + 1; END END")
                     .arg(rows)});
        tr = std::make_unique<fb::Transaction>(db.attachment());
        // The C locale makes the dataset's numbers read "7,260.00" rather than a system-dependent
        // form.
        dataset.setLocale(QLocale::c());
        dataset.setBatchSize(batch);
        dataset.setTransaction(tr.get());
        // The grid's questions: the file dialog's title and (Qt) filter, the messages and errors.
        qm::widgets::Ask::setHandler([this](const qm::widgets::Ask::Request& r) {
            qm::widgets::Ask::Answer a;
            if (r.kind == qm::widgets::Ask::Kind::SaveFile) {
                // Records the dialog title and the first section of its filter, e.g. "Exportar
                // dados|Arquivo Texto (*.txt)"; the file returned is whatever `answer` holds at
                // that moment.
                asked << r.title + u'|' + r.filter.section(u'|', 0, 0);
                a.file = answer;
            } else if (r.icon == qm::widgets::Ask::Icon::Error) {
                errors << r.text;
            } else {
                messages << r.text;
            }
            // Questions other than file saves get a default answer.
            return a;
        });
        grid.setDataset(&dataset);
        grid.resize(800, 600);
        grid.show();
        dataset.openTable(QStringLiteral("T"));
        // Waits for the first batch so that tests start with rows loaded and the current row at 0.
        dataset.waitForIdle();
        QCoreApplication::processEvents();
    }
    // Returns null for an unknown name; `trigger` fails the test with the name instead of
    // dereferencing it.
    QAction* action(const char* name) const { return grid.action(QString::fromLatin1(name)); }
    void trigger(const char* name) {
        QAction* a = action(name);
        QVERIFY2(a, name);
        a->trigger();
    }
    // Reads the first column of the first row as an integer through the fixture's own transaction,
    // so it sees rows the grid posted in it; -1 if the query returns no row.
    int count(const QString& sql) {
        fb::Statement st(*tr);
        st.prepare(sql);
        st.execute();
        return st.fetch() ? int(st.value(0).as<int64_t>()) : -1;
    }
};

} // namespace

class TestDataGrid : public QObject {
    Q_OBJECT
private slots:
    void navigation();
    void editing();
    void filterRow_data();
    void filterRow();
    void summariesAndCount();
    void sortByHeader();
    void chart();
    void exports();
    void print();
    void datasetGoesFirst();
    void cancelLoadingAll();
    void footerNeverCutsANumber();
    void groupRowsShowTheirCaptionWhole();
    void chartInTheGridsNumberFormat();
    void editingStateFollowsTheFirstKey();
    void firstTimeUserSeesHowToFilterAndGroup_data();
    void firstTimeUserSeesHowToFilterAndGroup();
    void boldHeadersStayAfterReload();
    void englishTexts();
    void recordIndicatorMarksTheCurrentRow();
};

// A sum wider than its column widens the column; a column narrowed again shows the sum cut on the
// right (its leading digits stay), whole in the tooltip.
void TestDataGrid::footerNeverCutsANumber() {
    // The sum of AMOUNT over 2000 rows is 1.25 × 2000 × 2001 / 2 = 2,501,250, written
    // "2.501.250,00" in Brazilian Portuguese. It is far wider than a 30-pixel column.
    Fixture f(2000, 500);
    f.dataset.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    f.grid.view()->header()->resizeSection(2, 30);
    f.trigger("spSomatorios");
    const QString sum = f.grid.footerText(2);
    QCOMPARE(sum, QStringLiteral("2.501.250,00"));
    auto* cell = f.grid.findChild<QLabel*>(QStringLiteral("footer_2"));
    // Both the header section and the footer label must have grown to the sum's full advance
    // width.
    QVERIFY(f.grid.view()->header()->sectionSize(2) >= cell->fontMetrics().horizontalAdvance(sum));
    QVERIFY(cell->width() >= cell->fontMetrics().horizontalAdvance(sum));
    qm::test::saveScreenshot(&f.grid, QStringLiteral("datagrid-footer-sum"));
    // A column narrowed again is not widened back; the full text stays in the tooltip.
    f.grid.view()->header()->resizeSection(2, 40);
    cell->repaint();
    QCOMPARE(cell->toolTip(), sum);
    qm::test::saveScreenshot(&f.grid, QStringLiteral("datagrid-footer-narrow"));
}

// With summaries on, a group row spans the row: "GRP : impar" is read in full; its sums are in its
// tooltip (and drawn under their columns where there is room).
void TestDataGrid::groupRowsShowTheirCaptionWhole() {
    Fixture f(12);
    f.trigger("spGroupData");
    // Grouping by GRP, column 4, gives the groups "impar" and "par".
    f.grid.setGroupColumns({4});
    f.trigger("spSomatorios");
    auto* view = f.grid.view();
    // A 30-pixel first column would cut the caption if group rows did not span every column.
    view->header()->resizeSection(0, 30);
    QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r)
        QVERIFY(view->isFirstColumnSpanned(r, {}));
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("GRP : impar"));
    QCOMPARE(model->index(0, 0).data(Qt::ToolTipRole).toString(),
             QStringLiteral("GRP : impar\nID: 36.00\nAMOUNT: 45.00"));
    view->expandAll();
    qm::test::saveScreenshot(&f.grid, QStringLiteral("datagrid-groups-summaries"));
}

// The chart's captions and value axis use the grid's number format, never "1.348e+07".
void TestDataGrid::chartInTheGridsNumberFormat() {
    Fixture f(2000, 500);
    f.grid.setGroupColumns({4});
    f.trigger("spGrafico");
    auto* chart = f.grid.chart();
    const auto& data = chart->chartData();
    // Goes through every diagram kind from the first to Area; each must keep the grid's captions
    // and a value axis with two decimals.
    for (int d = 0; d <= int(qm::widgets::DataGridChart::Diagram::Area); ++d) {
        chart->setDiagram(qm::widgets::DataGridChart::Diagram(d));
        QCOMPARE(chart->valueCaptions(), (QStringList{data.labels[0][0], data.labels[0][1]}));
        QVERIFY(chart->chartView()->chart()->localizeNumbers());
        const auto axes = chart->chartView()->chart()->axes();
        bool valueAxis = false;
        for (QAbstractAxis* axis : axes)
            if (auto* values = qobject_cast<QValueAxis*>(axis)) {
                valueAxis = true;
                QCOMPARE(values->labelFormat(), QStringLiteral("%.2f"));
            }
        QVERIFY(valueAxis);
        if (d == 0)
            qm::test::saveScreenshot(&f.grid, QStringLiteral("datagrid-chart-columns"));
    }
    // "impar" over 2000 rows sums the odd IDs 1…1999 to 1,000,000, and 1,000,000 × 1.25 =
    // 1,250,000.
    QCOMPARE(data.labels[0][0], QStringLiteral("1,250,000.00"));
}

// Typing in a cell starts editing the row at once: "Salvar" and "Cancelar" on, "Editar" off; Escape in
// an unchanged row leaves it.
void TestDataGrid::editingStateFollowsTheFirstKey() {
    Fixture f(3);
    auto* view = f.grid.view();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(1, 1));
    // Typing over a cell of row 1 is enough to put the dataset in edit state on that row, without
    // "btnEdit".
    QTest::keyClick(view, Qt::Key_X);
    QCOMPARE(f.dataset.state(), GridDataset::State::Edit);
    QCOMPARE(f.dataset.editRow(), 1);
    QVERIFY(f.action("btnPost")->isEnabled());
    QVERIFY(f.action("btnCancel")->isEnabled());
    QVERIFY(!f.action("btnEdit")->isEnabled());
    qm::test::saveScreenshot(&f.grid, QStringLiteral("datagrid-editing"));
    // Finds the visible inline editor among the viewport's line edits, or returns null.
    const auto openEditor = [view]() -> QLineEdit* {
        for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    };
    QLineEdit* editor = openEditor();
    QVERIFY(editor);
    // Escape on a row with no change returns the dataset to browse and brings back "btnEdit".
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(f.dataset.state(), GridDataset::State::Browse);
    QVERIFY(f.action("btnEdit")->isEnabled());
    QVERIFY(!f.action("btnPost")->isEnabled());
    // Typing and leaving the cell with Enter writes the row on "Salvar".
    QTest::keyClick(view, Qt::Key_Z);
    editor = openEditor();
    QVERIFY(editor);
    // Return only commits the editor to the row; the row stays in edit until "btnPost" writes it.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(f.dataset.state(), GridDataset::State::Edit);
    f.trigger("btnPost");
    // The typed key replaced the cell's text, so NAME is now exactly "z".
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM T WHERE NAME = 'z'")), 1);
}

void TestDataGrid::firstTimeUserSeesHowToFilterAndGroup_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("hint");
    // With no quick-filter setting the hint points to the quick-filtering feature; with it on, it
    // points to the filter row.
    QTest::newRow("no setting") << ""
                                << "Filtragem Rápida";
    QTest::newRow("filter row on") << "True"
                                   << "linha de filtro";
}

// With no filter yet, the filter box says how to make one; the group-by box says what it is for.
void TestDataGrid::firstTimeUserSeesHowToFilterAndGroup() {
    QFETCH(QString, setting);
    QFETCH(QString, hint);
    Fixture f(12);
    Environment env;
    env.filterRow = setting;
    f.grid.setEnvironment(&env);
    f.trigger("spFiltro");
    f.trigger("spGroupData");
    auto* help = f.grid.findChild<QLabel*>(QStringLiteral("lbFilterHint"));
    QVERIFY(help->isVisibleTo(&f.grid));
    QVERIFY2(help->text().contains(hint), qPrintable(help->text()));
    QCOMPARE(f.grid.findChild<QCheckBox*>(QStringLiteral("chkFilterActive"))->text(),
             QStringLiteral("Filtro ativo"));
    QCOMPARE(f.grid.findChild<QLabel*>(QStringLiteral("lbGroupBy"))->text(), QStringLiteral("Agrupar por:"));
    auto* group = f.grid.findChild<QComboBox*>(QStringLiteral("cbGroupColumn"));
    QCOMPARE(group->itemText(0), QStringLiteral("(escolha uma coluna)"));
    // The placeholder entry plus one entry for each of the five columns of T.
    QCOMPARE(group->count(), 6);
    qm::test::saveScreenshot(&f.grid, QStringLiteral("datagrid-first-time-") +
                                          (setting.isEmpty() ? "plain" : "filter-row"));
    // With a filter, the hint gives way to the filter's text.
    f.grid.setColumnFilter(1, QStringLiteral("n1"));
    // Setting a filter on NAME hides the hint, as the filter's own text takes its place.
    QVERIFY(!help->isVisibleTo(&f.grid));
}

// The grid is part of many windows; in English its own texts come from its section of the language file.
void TestDataGrid::englishTexts() {
    const QString file = QStringLiteral(QM_SOURCE_DIR "/Languages/en_us.ini");
    // Changes the process-wide language state; it is restored after the fixture's scope, once the
    // grid that read it is gone.
    qm::core::lang().LanguageFile = file;
    qm::core::lang().LanguageIni = std::make_shared<qm::core::IniFile>(file);
    {
        Fixture f(12);
        Environment env;
        env.filterRow = QStringLiteral("True");
        f.grid.setEnvironment(&env);
        f.trigger("spFiltro");
        f.trigger("spGroupData");
        QCOMPARE(f.action("btnInsert")->text(), QStringLiteral("Insert"));
        QCOMPARE(f.action("btnLast")->toolTip(), QStringLiteral("Last"));
        QCOMPARE(f.action("spExcel")->text(), QStringLiteral("Excel Spreadsheet"));
        QCOMPARE(f.action("btnCountRec")->text(), QStringLiteral("Count Records"));
        QCOMPARE(f.grid.findChild<QLabel*>(QStringLiteral("lbGroupBy"))->text(), QStringLiteral("Group by:"));
        QCOMPARE(f.grid.findChild<QComboBox*>(QStringLiteral("cbGroupColumn"))->itemText(0),
                 QStringLiteral("(choose a column)"));
        QVERIFY(f.grid.findChild<QLabel*>(QStringLiteral("lbFilterHint"))->text().startsWith("No filter:"));
        auto* diagram = f.grid.findChild<QComboBox*>(QStringLiteral("cbDiagram"));
        QCOMPARE(diagram->count(), 5);
        QCOMPARE(diagram->itemText(4), QStringLiteral("Pie"));
        qm::test::saveScreenshot(&f.grid, QStringLiteral("datagrid-english"));
        // Counting and reloading keep the English caption to come back to.
        f.trigger("btnCountRec");
        f.dataset.openTable(QStringLiteral("T"));
        f.dataset.waitForIdle();
        QCOMPARE(f.action("btnCountRec")->text(), QStringLiteral("Count Records"));
    }
    // Resets the language so that later tests see the default texts again.
    qm::core::lang() = qm::core::LanguageState{};
}

// The bold headers of NOT NULL columns stay when the owner opens the same query again.
void TestDataGrid::boldHeadersStayAfterReload() {
    Fixture f(3);
    // Column 0 (ID) is the NOT NULL primary key; the owner marks it bold, as it would after
    // reading the table's metadata.
    f.grid.setColumnBold(0, true);
    f.dataset.close();
    f.tr->commit();
    // The dataset is closed and its transaction committed before the reload, the order the owner
    // follows.
    f.grid.reload(0);
    QVERIFY(f.grid.isColumnBold(0));
    QVERIFY(!f.grid.isColumnBold(1));
    qm::test::saveScreenshot(&f.grid, QStringLiteral("datagrid-browse"));
}

// A column left of the rows marks the current row (and only it), and follows it; it takes no room from
// the rows and lines up with them under the header.
void TestDataGrid::recordIndicatorMarksTheCurrentRow() {
    Fixture f(5);
    auto* view = f.grid.view();
    auto* indicator = view->findChild<QWidget*>(QStringLiteral("rowIndicator"));
    QVERIFY(indicator && indicator->isVisible());
    const QRect rows = view->viewport()->geometry();
    // The indicator sits directly left of the viewport and at its top, while the header starts at
    // the viewport's left edge, so the header has no cell above the indicator.
    QCOMPARE(indicator->geometry().right() + 1, rows.left());
    QCOMPARE(indicator->y(), rows.y());
    QCOMPARE(view->header()->geometry().left(), rows.left());
    // Grabs the indicator and, inside row `row`'s band shrunk by one pixel above and below, counts
    // pixels that differ from the one at x = 1 on the band's top line. The last pixel column is
    // left out of the count. More than 4 differing pixels counts as a mark.
    const auto marked = [&](int row) {
        const QImage picture = indicator->grab().toImage();
        const QRect band = view->visualRect(view->model()->index(row, 0)).adjusted(0, 1, 0, -1);
        const QRgb background = picture.pixel(1, band.top());
        int differing = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = 0; x < picture.width() - 1; ++x)
                differing += picture.pixel(x, y) != background;
        return differing > 4;
    };
    for (int current : {0, 3}) {
        view->setCurrentIndex(view->model()->index(current, 1));
        for (int row = 0; row < 5; ++row)
            QVERIFY2(marked(row) == (row == current), qPrintable(QStringLiteral("row %1").arg(row)));
    }
}

void TestDataGrid::navigation() {
    // With 120 rows in batches of 50, only the first 50 are read at the start.
    Fixture f(120, 50); // the first batch fills the view: no more is read
    QCOMPARE(f.grid.view()->model()->rowCount(), 50);
    QVERIFY(!f.dataset.allRowsLoaded());
    QCOMPARE(f.grid.currentRow(), 0);
    QVERIFY(!f.action("btnFirst")->isEnabled());
    QVERIFY(!f.action("btnPrior")->isEnabled());
    QVERIFY(f.action("btnNext")->isEnabled());
    QVERIFY(f.action("btnLast")->isEnabled());
    QVERIFY(f.action("btnInsert")->isVisible());
    f.trigger("btnNext");
    QCOMPARE(f.grid.currentRow(), 1);
    QVERIFY(f.action("btnFirst")->isEnabled());
    // "btnLast" reads the remaining rows before moving to row 119.
    f.trigger("btnLast");
    QVERIFY(f.dataset.allRowsLoaded());
    QCOMPARE(f.dataset.loadedRows(), 120);
    QCOMPARE(f.grid.currentRow(), 119);
    QVERIFY(!f.action("btnNext")->isEnabled());
    QVERIFY(!f.action("btnLast")->isEnabled());
    QVERIFY(f.action("btnFirst")->isEnabled());
    QVERIFY(f.action("btnPrior")->isEnabled());
    f.trigger("btnPrior");
    QCOMPARE(f.grid.currentRow(), 118);
    // After the owner's commit the grid reads its rows again, paged, and returns to the position.
    const int position = f.grid.rowPosition();
    f.dataset.close();
    f.tr->commit();
    // Row 118 lies in the third batch, rows 100 to 119, so all 120 are read again. The dataset
    // still stays in paged mode and does not count them as fully loaded.
    f.grid.reload(position);
    QVERIFY(f.dataset.gridMode());
    QVERIFY(!f.dataset.allRowsLoaded());
    QCOMPARE(f.dataset.loadedRows(), 120); // three batches reach the position
    QCOMPARE(f.grid.currentRow(), 118);
    f.trigger("btnFirst");
    QCOMPARE(f.grid.currentRow(), 0);
    // Before "Contar Registros" in paged mode only the loaded rows count; here all are loaded.
    f.trigger("btnCountRec");
    // Counting here gives all 120, since every row was read to reach the position.
    QCOMPARE(f.action("btnCountRec")->text(), QStringLiteral("120 registros"));
}

void TestDataGrid::editing() {
    Fixture f(3);
    QAbstractItemModel* model = f.grid.view()->model();
    f.trigger("btnEdit");
    QCOMPARE(f.dataset.state(), GridDataset::State::Edit);
    QVERIFY(!f.action("btnEdit")->isEnabled());
    QVERIFY(f.action("btnPost")->isEnabled());
    QVERIFY(f.action("btnCancel")->isEnabled());
    QVERIFY(model->setData(model->index(0, 1), QStringLiteral("edited")));
    f.trigger("btnPost");
    QCOMPARE(f.dataset.state(), GridDataset::State::Browse);
    QVERIFY(f.action("btnEdit")->isEnabled());
    QVERIFY(!f.action("btnPost")->isEnabled());
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM T WHERE NAME = 'edited'")), 1);

    // Insert, a refused post (duplicate key) keeps the row in insert state with the error shown.
    f.trigger("btnInsert");
    QCOMPARE(f.dataset.state(), GridDataset::State::Insert);
    const int row = f.dataset.editRow();
    QCOMPARE(f.grid.currentRow(), row);
    // The second insert is ignored: three rows plus the new one make 4.
    f.trigger("btnInsert"); // ignored while inserting
    QCOMPARE(f.dataset.rowCount(), 4);
    // ID 2 already exists, so the post fails on the primary key and the handler records one error.
    QVERIFY(f.dataset.setData(f.dataset.index(row, 0), 2));
    f.trigger("btnPost");
    QCOMPARE(f.errors.size(), 1);
    QCOMPARE(f.dataset.state(), GridDataset::State::Insert);
    // A free ID lets the same pending row be posted.
    QVERIFY(f.dataset.setData(f.dataset.index(row, 0), 40));
    f.trigger("btnPost");
    QCOMPARE(f.dataset.state(), GridDataset::State::Browse);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM T")), 4);

    // Navigating cancels a pending edit.
    f.grid.setCurrentRow(0);
    f.trigger("btnEdit");
    // The pending change is dropped by moving on, so the database never holds "lost".
    QVERIFY(f.dataset.setData(f.dataset.index(0, 1), QStringLiteral("lost")));
    f.trigger("btnNext");
    QCOMPARE(f.dataset.state(), GridDataset::State::Browse);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM T WHERE NAME = 'lost'")), 0);

    // Leaving an edited row in the grid writes it; leaving a new row untouched drops it.
    f.grid.setCurrentRow(1);
    // Writing through the view's model starts an edit by itself.
    QVERIFY(model->setData(model->index(1, 1), QStringLiteral("moved")));
    QCOMPARE(f.dataset.state(), GridDataset::State::Edit);
    f.grid.view()->setCurrentIndex(model->index(2, 1));
    QCOMPARE(f.dataset.state(), GridDataset::State::Browse);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM T WHERE NAME = 'moved'")), 1);
    f.trigger("btnInsert");
    QCOMPARE(f.dataset.rowCount(), 5);
    // A new row left untouched is removed on leaving it: 5 rows drop back to 4, and the table
    // still holds 4.
    f.grid.view()->setCurrentIndex(model->index(0, 0));
    QCOMPARE(f.dataset.state(), GridDataset::State::Browse);
    QCOMPARE(f.dataset.rowCount(), 4);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM T")), 4);

    // Delete, at once and without a question.
    f.grid.setCurrentRow(0);
    f.trigger("btnDelete");
    QCOMPARE(f.dataset.rowCount(), 3);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM T")), 3);
    // The delete asks nothing, so no message reaches the handler.
    QVERIFY(f.messages.isEmpty());
}

void TestDataGrid::filterRow_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("shown");
    // The filter row shows only for the exact setting "True"; "False" and an empty setting hide
    // it.
    QTest::newRow("True") << "True" << true;
    QTest::newRow("False") << "False" << false;
    QTest::newRow("absent") << "" << false;
}

void TestDataGrid::filterRow() {
    QFETCH(QString, setting);
    QFETCH(bool, shown);
    Fixture f(12);
    Environment env;
    env.filterRow = setting;
    f.grid.setEnvironment(&env);
    // The filter row has one editor per column, named after the column index; 1 is NAME.
    auto* edit = f.grid.findChild<QLineEdit*>(QStringLiteral("filterRow_1"));
    QVERIFY(edit);
    QCOMPARE(edit->isVisibleTo(&f.grid), shown);
    QCOMPARE(edit->placeholderText(), QStringLiteral("Digite o valor do filtro"));
    auto* box = f.grid.findChild<QWidget*>(QStringLiteral("filterBox"));
    QVERIFY(!box->isVisibleTo(&f.grid));
    edit->setText(QStringLiteral("n1"));
    // The filter first loads every row, then keeps only the names containing "n1": n1, n10, n11
    // and n12.
    QTRY_COMPARE(f.grid.view()->model()->rowCount(), 4); // n1, n10, n11, n12 (all rows were loaded first)
    QVERIFY(f.dataset.allRowsLoaded());
    QVERIFY(box->isVisibleTo(&f.grid));
    QCOMPARE(f.grid.findChild<QLabel*>(QStringLiteral("lbFilterText"))->text(),
             QStringLiteral("NAME contém 'n1'"));
    f.trigger("btnCountRec");
    // The count covers the rows that pass the filter.
    QCOMPARE(f.action("btnCountRec")->text(), QStringLiteral("4 registros"));
    // "Filtro de Dados" shows the box always, pressed; again: only while a filter exists.
    f.trigger("spFiltro");
    QVERIFY(f.action("spFiltro")->isChecked());
    QCOMPARE(f.grid.filterBoxMode(), DataGrid::FilterBox::Always);
    // Clears the filter by clicking the box's clear button through the meta-object.
    f.grid.findChild<QWidget*>(QStringLiteral("btnClearFilter"))
        ->metaObject()
        ->invokeMethod(f.grid.findChild<QWidget*>(QStringLiteral("btnClearFilter")), "click");
    QCOMPARE(f.grid.view()->model()->rowCount(), 12);
    // In Always mode the box stays visible with no filter; toggling back hides it, as no filter
    // remains.
    QVERIFY(box->isVisibleTo(&f.grid));
    f.trigger("spFiltro");
    QVERIFY(!f.action("spFiltro")->isChecked());
    QVERIFY(!box->isVisibleTo(&f.grid));
}

void TestDataGrid::summariesAndCount() {
    // Paged with batches of 50 from 120 rows; the count covers only the loaded rows.
    Fixture f(120, 50);
    f.trigger("btnCountRec");
    QCOMPARE(f.action("btnCountRec")->text(),
             QStringLiteral("50 registros")); // paged: the rows loaded so far
    auto* footer = f.grid.findChild<QWidget*>(QStringLiteral("footer"));
    QVERIFY(!footer->isVisibleTo(&f.grid));
    // Summaries need every row, so turning them on loads the rest and defaults to Sum.
    f.trigger("spSomatorios");
    QVERIFY(f.dataset.allRowsLoaded());
    QVERIFY(footer->isVisibleTo(&f.grid));
    QVERIFY(f.action("spSum")->isChecked());
    // Sum of IDs 1…120 is 7,260; the sum of AMOUNT is 7,260 × 1.25 = 9,075.
    QCOMPARE(f.grid.footerText(0), QStringLiteral("7,260.00"));
    QCOMPARE(f.grid.footerText(2), QStringLiteral("9,075.00"));
    QCOMPARE(f.grid.footerText(1), QString()); // not numeric
    f.trigger("spAVG");
    QVERIFY(f.action("spAVG")->isChecked());
    QVERIFY(!f.action("spSum")->isChecked());
    // The averages are 7,260 / 120 = 60.5 and 9,075 / 120 = 75.625.
    QCOMPARE(f.grid.footerText(0), QStringLiteral("60.5"));
    QCOMPARE(f.grid.footerText(2), QStringLiteral("75.625"));
    // GRP is text, so it has no average.
    QCOMPARE(f.grid.footerText(4), QString());
    f.trigger("spCount");
    QCOMPARE(f.grid.footerText(0), QStringLiteral("120"));
    f.trigger("spSomatorios"); // off
    QVERIFY(!footer->isVisibleTo(&f.grid));
    QVERIFY(!f.action("spSum")->isChecked());
    f.trigger("spMAX"); // a kind while the footer is off turns it on
    QVERIFY(f.action("spSomatorios")->isChecked());
    // The largest AMOUNT is 120 × 1.25 = 150.
    QCOMPARE(f.grid.footerText(2), QStringLiteral("150.00"));
    // Group footers show in the group rows.
    f.grid.setGroupColumns({4});
    QAbstractItemModel* model = f.grid.view()->model();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("GRP : impar"));
    // The largest odd ID up to 120 is 119, and 119 × 1.25 = 148.75 under the "impar" group's
    // AMOUNT column.
    QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("148.75"));
}

void TestDataGrid::sortByHeader() {
    Fixture f(12);
    // Sorting from the header loads every row first, so row 12 comes first among all 12.
    f.grid.view()->header()->setSortIndicator(0, Qt::DescendingOrder);
    QVERIFY(f.dataset.allRowsLoaded());
    QCOMPARE(f.grid.view()->model()->index(0, 0).data().toString(), QStringLiteral("12"));
    QCOMPARE(f.grid.view()->model()->rowCount(), 12);
}

void TestDataGrid::chart() {
    Fixture f(6);
    f.trigger("spGrafico");
    // Without a grouping there is no chart: the grid shows this message and stays on the grid
    // page.
    QCOMPARE(f.messages, QStringList{"É necessário existir pelo menos um nível de agrupamento de dados!"});
    QVERIFY(f.action("spGrid")->isChecked());
    QVERIFY(!f.grid.isChartShown());
    // The chart exports do nothing while the grid shows.
    f.answer = qm::test::makeTempDir()->filePath(QStringLiteral("never.bmp"));
    f.trigger("spBMP");
    QVERIFY(f.asked.isEmpty());

    f.grid.setGroupColumns({4});
    f.trigger("spGrafico");
    QVERIFY(f.grid.isChartShown());
    const auto& data = f.grid.chart()->chartData();
    QCOMPARE(data.seriesNames, QStringList{"DA_AMOUNT"});
    QCOMPARE(data.categories, (QStringList{"impar", "par"}));
    // "impar" in 6 rows is IDs 1, 3 and 5.
    QCOMPARE(data.labels[0][0], QStringLiteral("11.25")); // 1.25 + 3.75 + 6.25
    QCOMPARE(f.grid.chart()->chartView()->chart()->title(), QStringLiteral("Gráfico da Consulta"));
    for (int d = 0; d <= int(qm::widgets::DataGridChart::Diagram::Pie); ++d) {
        f.grid.chart()->setDiagram(qm::widgets::DataGridChart::Diagram(d));
        // Each diagram kind shows exactly one series.
        QCOMPARE(f.grid.chart()->chartView()->chart()->series().size(), 1);
    }
    const auto dir = qm::test::makeTempDir();
    // Each image export asks for a file, and the grid appends the format's extension to the
    // answer: ".bmp" or ".jpeg".
    for (const auto& [name, format] : {std::pair{"spBMP", "BMP"}, std::pair{"spJPG", "JPEG"}}) {
        f.answer = dir->filePath(QStringLiteral("chart"));
        f.trigger(name);
        const QString file = f.answer + (QLatin1String(format) == QLatin1String("BMP") ? ".bmp" : ".jpeg");
        QImage image;
        QVERIFY2(image.load(file, format), qPrintable(file));
        QVERIFY(image.width() > 10);
    }
    QCOMPARE(f.asked.value(0), QStringLiteral("Exportar dados|Arquivo de imagem Bitmap (*.bmp)"));
    QCOMPARE(f.asked.value(1), QStringLiteral("Exportar dados|Arquivo de imagem Bitmap (*.jpeg)"));
    f.trigger("spGrid");
    QVERIFY(!f.grid.isChartShown());
}

void TestDataGrid::exports() {
    Fixture f(12);
    // Grouping by GRP; the exports still write all 12 rows and not only the group rows shown.
    f.grid.setGroupColumns({4}); // groups are not expanded, yet every row is written
    const auto dir = qm::test::makeTempDir();
    f.answer = dir->filePath(QStringLiteral("dados"));
    f.trigger("spCSV");
    f.trigger("spExcel");
    QCOMPARE(f.asked, (QStringList{"Exportar dados|Arquivo Texto (*.txt)",
                                   "Exportar dados|Planilha do Excel (*.xlsx)"}));
    QVERIFY(f.errors.isEmpty());
    QFile csv(f.answer + QStringLiteral(".txt"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The header and 12 rows, separated by CRLF, with every value quoted.
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines[1], QStringLiteral("\"1\",\"n1\",\"1.25\",\"2024-01-02 03:04:05.1234\",\"impar\""));

    const QString xlsx = f.answer + QStringLiteral(".xlsx");
    QFile zip(xlsx);
    QVERIFY(zip.open(QIODevice::ReadOnly));
    // The workbook is a zip archive, which begins with "PK".
    QCOMPARE(zip.read(2), QByteArray("PK"));
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QSKIP("unzip is not installed: the workbook's content is not read back");
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
    QVERIFY(unzip.waitForFinished());
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    // 12 rows and the header; numbers are numbers, the timestamp a date number with its time.
    QVERIFY(sheet.contains(QStringLiteral("<row r=\"13\"")));
    QVERIFY(sheet.contains(QStringLiteral("<v>1.25</v>")));
    QVERIFY(sheet.contains(QStringLiteral("<t>NAME</t>")));
    QVERIFY(sheet.contains(QStringLiteral("<t>n12</t>")));
    // The timestamp as a date serial number: 2024-01-02 is day 45293, and 03:04:05.1234 is
    // 11045.1234 / 86400 ≈ 0.127837 of a day.
    QVERIFY2(sheet.contains(QStringLiteral("<v>45293.127837")), qPrintable(sheet.left(2000)));
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/styles.xml")});
    QVERIFY(unzip.waitForFinished());
    const QString styles = QString::fromUtf8(unzip.readAllStandardOutput());
    QVERIFY(styles.contains(QStringLiteral("formatCode=\"#,##0.00\"")));
    QVERIFY(styles.contains(QStringLiteral("formatCode=\"dd/mm/yyyy hh:mm:ss.000\"")));
}

void TestDataGrid::print() {
    Fixture f(4);
    f.grid.setGroupColumns({4});
    const auto out = f.grid.printout();
    QCOMPARE(out.caption, QStringLiteral("Impressão da Visualização Atual"));
    // Grouping 4 rows by GRP gives one line for "impar" and one for "par", plus the 4 rows.
    QCOMPARE(out.lines.size(), size_t(6)); // two group lines and every row
    QCOMPARE(out.lines[0].text, QStringLiteral("GRP : impar"));
    QCOMPARE(out.lines[1].cells.value(2), QStringLiteral("1.25"));
    const QPageLayout layout = qm::widgets::dataGridPageLayout();
    QCOMPARE(layout.pageSize().id(), QPageSize::A4);
    // A4 with margins of half an inch (12.7 mm) at the sides and a quarter inch (6.35 mm) at top
    // and bottom.
    QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF(12.7, 6.35, 12.7, 6.35));
    const auto dir = qm::test::makeTempDir();
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir->filePath(QStringLiteral("grid.pdf")));
    printer.setPageLayout(layout);
    qm::widgets::printDataGrid(&printer, out);
    // More than 500 bytes is taken as a PDF that has content.
    QVERIFY(QFile(dir->filePath(QStringLiteral("grid.pdf"))).size() > 500);
}

void TestDataGrid::datasetGoesFirst() {
    TestDb db;
    db.exec({QStringLiteral("CREATE TABLE X (A INTEGER)"), QStringLiteral("INSERT INTO X VALUES (1)")});
    fb::Transaction tr(db.attachment());
    DataGrid grid;
    // An empty answer for every question, so no real dialog can block the run.
    qm::widgets::Ask::setHandler([](const qm::widgets::Ask::Request&) { return qm::widgets::Ask::Answer{}; });
    {
        GridDataset dataset;
        dataset.setTransaction(&tr);
        grid.setDataset(&dataset);
        dataset.open(QStringLiteral("SELECT A FROM X"));
        QVERIFY(dataset.waitForIdle());
        grid.setSummaryKind(qm::core::SummaryKind::Sum);
    }
    // The grid has let go of the destroyed dataset and shows no rows.
    QVERIFY(!grid.dataset());
    QCOMPARE(grid.view()->model()->rowCount(), 0);
    // Every action must do nothing without a dataset, including those that would load rows, count,
    // summarise, chart or insert.
    for (const char* name : {"btnLast", "btnNext", "btnCountRec", "spSomatorios", "spGrafico", "btnInsert"})
        grid.action(QString::fromLatin1(name))->trigger();
    QTest::qWait(200); // the footer's timer runs without a dataset
    qm::widgets::Ask::setHandler({});
}

void TestDataGrid::cancelLoadingAll() {
    TestDb db;
    fb::Transaction tr(db.attachment());
    GridDataset dataset;
    dataset.setTransaction(&tr);
    DataGrid grid;
    grid.setDataset(&dataset);
    // A cross join of the system table with itself three times, so that loading every row takes
    // long enough to be cancelled.
    dataset.open(QStringLiteral("SELECT a.RDB$TYPE FROM RDB$TYPES a, RDB$TYPES b, RDB$TYPES c"));
    QVERIFY(dataset.waitForIdle());
    // The events keep flowing while every row loads: the progress dialog's cancel stops it.
    bool cancelled = false;
    // After 400 ms, while `ensureAllRows` is still running the event loop, finds the progress
    // dialog, checks its row count label and presses its cancel button.
    QTimer::singleShot(400, &grid, [&] {
        auto* progress = grid.findChild<QProgressDialog*>(QStringLiteral("dlgLoading"));
        if (progress) {
            QVERIFY(progress->labelText().endsWith(QStringLiteral(" registros")));
            if (auto* button = progress->findChild<QPushButton*>()) {
                button->click();
                cancelled = true;
            }
        }
    });
    QElapsedTimer timer;
    timer.start();
    // Cancelling makes `ensureAllRows` return false well within the 10-second limit checked below.
    QVERIFY(!grid.ensureAllRows());
    QVERIFY(cancelled);
    QVERIFY(timer.elapsed() < 10000);
    // The rows read so far stay loaded; the dataset remains paged, and no fetch error is recorded.
    QVERIFY(!dataset.allRowsLoaded());
    QVERIFY(dataset.gridMode());
    QVERIFY(dataset.loadedRows() > 100);
    QVERIFY(dataset.fetchError().isEmpty());
}

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
