/*
 * Shows a GridDataset in a tree view through a filter-and-sort proxy (m_filter) or, once grouping
 * columns are chosen, through a group model (m_groups) stacked on that proxy; useModel switches
 * the view between them and keeps the current row. A toolbar drives row editing, navigation, the
 * filter box, grouping, footer summaries, printing, exports and a chart page in a stacked widget.
 * Dataset signals feed datasetReset, a debounced footer refresh and the enabling of the navigation
 * actions. Filtering, sorting, grouping, summaries, printing and export call ensureAllRows first
 * so they work on every row, not just the loaded part. The constructor shows no dataset;
 * setDataset attaches one.
 */
#include "widgets/DataGrid.h"

#include "core/GridExport.h"
#include "core/Language.h"
#include "core/ProgramGridEnvironment.h"
#include "fb/Error.h"
#include "widgets/Ask.h"
#include "widgets/DataGridBand.h"
#include "widgets/DataGridChart.h"
#include "widgets/DataGridXlsx.h"
#include "widgets/TranslateForm.h"

#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace qm::widgets {

using core::GridDataset;
using core::SummaryKind;

namespace {

// A footer summary: right-aligned; in a column too narrow for it, cut on the right (never losing its
// leading digits), whole in its tooltip.
class FooterCell : public QLabel {
public:
    FooterCell() {
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setFrameShape(QFrame::StyledPanel);
    }
    void setSummary(const QString& text) {
        setText(text);
        setToolTip(text);
    }
    // The width that shows the summary whole.
    int wholeWidth() const {
        return fontMetrics().horizontalAdvance(text()) + 2 * frameWidth() + 2 * margin() + 6;
    }

protected:
    // Text that fits gets QLabel's own right-aligned painting. Otherwise only the frame is drawn
    // by QFrame, and the text is drawn left-aligned and elided on the right, which is what keeps
    // the leading digits visible.
    void paintEvent(QPaintEvent* event) override {
        const QRect area = contentsRect().adjusted(margin(), 0, -margin(), 0);
        if (fontMetrics().horizontalAdvance(text()) <= area.width()) {
            QLabel::paintEvent(event);
            return;
        }
        QFrame::paintEvent(event);
        QPainter painter(this);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

// Column headers drawn bold for the columns the grid marks (NOT NULL fields).
class BoldHeader : public QHeaderView {
public:
    // The set belongs to the grid and is read at every paint, so a change shows at the next
    // repaint of the header.
    BoldHeader(const QSet<int>* bold, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), m_bold(bold) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
        // The painter is restored after each section so the bold font never carries over to the
        // next section.
        painter->save();
        if (m_bold->contains(logical)) {
            QFont f = painter->font();
            f.setBold(true);
            painter->setFont(f);
        }
        QHeaderView::paintSection(painter, rect, logical);
        painter->restore();
    }

private:
    const QSet<int>* m_bold;
};

// The record indicator: a narrow column left of the rows that marks the current row, as browsed (▶),
// being edited (✎) or being inserted (*).
class RowIndicator : public QWidget {
public:
    RowIndicator(QTreeView* view) : QWidget(view), m_view(view) {
        setObjectName(QStringLiteral("rowIndicator"));
    }
    std::function<QString()> currentMark;

protected:
    // The background and right edge are painted always; the mark only when the current row is on
    // screen.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(width() - 1, 0, width() - 1, height());
        const QModelIndex current = m_view->currentIndex();
        if (!current.isValid())
            return;
        // The view's rect is in viewport coordinates; the indicator's top is placed at the
        // viewport's top, so the same y works here.
        const QRect row = m_view->visualRect(current);
        // A row scrolled above or below the visible area draws no mark.
        if (row.isEmpty() || row.bottom() < 0 || row.top() > height())
            return;
        const QString mark = currentMark ? currentMark() : QString();
        const QRect box(0, row.top(), width() - 1, row.height());
        painter.setPen(palette().color(QPalette::ButtonText));
        if (mark.isEmpty()) {
            // A small triangle pointing at the row.
            const QPointF c = QRectF(box).center();
            const QPointF points[] = {
                {c.x() - 2.5, c.y() - 4}, {c.x() + 2.5, c.y()}, {c.x() - 2.5, c.y() + 4}};
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(palette().color(QPalette::ButtonText));
            painter.drawPolygon(points, 3);
        } else {
            painter.drawText(box, Qt::AlignCenter, mark);
        }
    }

private:
    QTreeView* m_view;
};

// The tree view with the record indicator and a way to finish the editor that is open, for "Salvar"
// and "Cancelar".
class GridView : public QTreeView {
public:
    static constexpr int IndicatorWidth = 14;
    // The indicator is a child of the view, positioned by updateGeometries.
    explicit GridView(QWidget* parent) : QTreeView(parent), indicator(new RowIndicator(this)) {}
    RowIndicator* indicator;

private:
    // Guards updateGeometries against the nested call made by the viewport resize.
    bool m_laying = false;

protected:
    // The header and the rows leave room for the indicator on their left.
    void updateGeometries() override {
        // The tree view sets its margins for the header alone; the indicator's are put back after it
        // (the viewport's resize calls this again: that call has nothing more to do).
        if (m_laying)
            return;
        m_laying = true;
        QTreeView::updateGeometries();
        // The header's height becomes the top viewport margin, or zero when the header is hidden.
        const int top = header()->isHidden() ? 0 : header()->height();
        setViewportMargins(IndicatorWidth, top, 0, 0);
        const QRect area = viewport()->geometry();
        // The header sits just above the viewport and spans only its width, leaving the
        // indicator's strip clear.
        header()->setGeometry(area.left(), area.top() - top, area.width(), top);
        // The indicator takes the strip left of the viewport, from the viewport's top for its full
        // height.
        indicator->setGeometry(area.left() - IndicatorWidth, area.top(), IndicatorWidth, area.height());
        QAbstractItemView::updateGeometries(); // scroll ranges for the narrower viewport
        m_laying = false;
    }
    // Repainting the indicator with every viewport paint keeps the mark in step with scrolling.
    bool viewportEvent(QEvent* event) override {
        if (event->type() == QEvent::Paint)
            indicator->update();
        return QTreeView::viewportEvent(event);
    }
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        QTreeView::currentChanged(current, previous);
        indicator->update();
    }

public:
    // Told when an editor opens in a cell (the first key typed in it, a double-click) and when one is
    // left with Escape.
    std::function<void()> editorOpened;
    std::function<void()> editorReverted;
    // Told once the view has taken in a reset of its model (which clears the rows' spans).
    std::function<void()> wasReset;

    void reset() override {
        QTreeView::reset();
        if (wasReset)
            wasReset();
    }

protected:
    // The hook runs only when an editor really opened, not for triggers the view ignored.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
        const bool opened = QTreeView::edit(index, trigger, event);
        if (opened && editorOpened)
            editorOpened();
        return opened;
    }
    // RevertModelCache is the hint Escape gives; closing with any other hint does not count as a
    // revert.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        QTreeView::closeEditor(editor, hint);
        if (hint == QAbstractItemDelegate::RevertModelCache && editorReverted)
            editorReverted();
    }

public:
    // Open editors are the visible direct children of the viewport. With commit, each editor's
    // value is written to the model before it closes; NoHint keeps editorReverted from firing.
    void finishEditing(bool commit) {
        if (state() != QAbstractItemView::EditingState)
            return;
        for (QWidget* w : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!w->isVisible())
                continue;
            if (commit)
                commitData(w);
            closeEditor(w, QAbstractItemDelegate::NoHint);
        }
    }
};

// The grid is part of many windows: its texts are in a language-file section of its own.
const QString GridSection = QStringLiteral("DataGrid");

// Looks up the key in the grid's own section, with the Portuguese text as the fallback.
QString gridText(const char* key, const QString& portuguese) {
    return core::lang().text(GridSection, QString::fromLatin1(key), portuguese);
}

// "Planilha do Excel (*.xlsx)" as Ask's "description|mask" filter.
QString askFilter(const QString& qtFilter) {
    // "Planilha do Excel (*.xlsx)" gives "Planilha do Excel (*.xlsx)|*.xlsx"; a filter without
    // parentheses gets "|*".
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(([^)]*)\\)")).match(qtFilter);
    return qtFilter + u'|' + (m.hasMatch() ? m.captured(1) : QStringLiteral("*"));
}

} // namespace

QString DataGrid::askSaveFileName(const QString& title, const QString& filter, const QString& suffix) {
    // No starting directory is passed, so the dialog opens where Qt chooses.
    return Ask::saveFile(this, title, askFilter(filter), {}, suffix);
}

void DataGrid::showMessage(const QString& text) {
    Ask::message(this, text, QApplication::applicationDisplayName());
}

void DataGrid::showError(const QString& text) {
    Ask::error(this, text);
}

// Until setEnvironment is called, the program-wide grid environment decides the filter row and its
// hint.
DataGrid::DataGrid(QWidget* parent) : QWidget(parent), m_environment(&core::programGridEnvironment()) {

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbGrid"));
    layout->addWidget(m_toolBar);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("pgViews"));
    layout->addWidget(m_stack, 1);
    auto* gridPage = new QWidget(m_stack);
    auto* gridLayout = new QVBoxLayout(gridPage);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);

    m_groupBox = new QWidget(gridPage);
    m_groupBox->setObjectName(QStringLiteral("groupByBox"));
    m_groupButtons = new QHBoxLayout(m_groupBox);
    m_groupButtons->setContentsMargins(2, 2, 2, 2);
    auto* groupLabel = new QLabel(QStringLiteral("Agrupar por:"), m_groupBox);
    groupLabel->setObjectName(QStringLiteral("lbGroupBy"));
    m_groupButtons->addWidget(groupLabel);
    m_groupAdd = new QComboBox(m_groupBox);
    m_groupAdd->setObjectName(QStringLiteral("cbGroupColumn"));
    m_groupAdd->setToolTip(gridText(
        "ChooseColumnHint", QStringLiteral("Escolha uma coluna para agrupar as linhas pelos seus valores")));
    m_groupAdd->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_groupButtons->addWidget(m_groupAdd);
    m_groupButtons->addStretch();
    m_groupBox->hide();
    // Entry 0 of the combo box is the placeholder, so entry i is column i-1; a column already
    // grouped is not added twice, and the combo returns to the placeholder.
    connect(m_groupAdd, &QComboBox::activated, this, [this](int index) {
        if (index <= 0)
            return;
        std::vector<int> columns = m_groups.groupColumns();
        if (std::find(columns.begin(), columns.end(), index - 1) == columns.end())
            columns.push_back(index - 1);
        m_groupAdd->setCurrentIndex(0);
        setGroupColumns(columns);
    });
    gridLayout->addWidget(m_groupBox);

    auto* view = new GridView(gridPage);
    m_view = view;
    m_view->setObjectName(QStringLiteral("gridView"));
    // The bold header reads m_boldColumns, which setColumnBold and datasetReset keep.
    m_view->setHeader(new BoldHeader(&m_boldColumns, m_view));
    m_view->header()->setSectionsClickable(true);
    m_view->header()->setSortIndicatorShown(true);
    // Column -1 means no sort column; sortIndicatorChanged ignores it.
    m_view->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setUniformRowHeights(true);
    m_view->setRootIsDecorated(false);
    m_view->setAlternatingRowColors(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_view->setTabKeyNavigation(true);
    // Browse and Inactive give an empty mark, which the indicator draws as the triangle.
    view->indicator->currentMark = [this] {
        const auto state = m_dataset ? m_dataset->state() : GridDataset::State::Inactive;
        if (state == GridDataset::State::Edit)
            return QStringLiteral("✎");
        if (state == GridDataset::State::Insert)
            return QStringLiteral("*");
        return QString();
    };
    // The row is being edited from the first key typed in a cell: "Salvar" and "Cancelar" follow at
    // once; Escape in a row left unchanged leaves the editing.
    view->editorOpened = [this] {
        // Editing starts only from Browse and on a row that maps to a dataset row; in Edit or
        // Insert the open row is already being edited.
        if (m_dataset && m_dataset->state() == GridDataset::State::Browse && currentRow() >= 0)
            m_dataset->edit(currentRow());
    };
    // A group row's span does not outlive a reset of the groups (new summaries, new data): set it again.
    view->wasReset = [this] { spanGroupRows(); };
    // Escape leaves the row only if nothing in it was changed; a changed row stays in Edit for
    // Salvar or Cancelar.
    view->editorReverted = [this] {
        if (m_dataset && m_dataset->state() == GridDataset::State::Edit && !m_dataset->isModified())
            m_dataset->cancel();
    };
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    m_view->setFont(font);
    connect(m_view->header(), &QHeaderView::sortIndicatorChanged, this, &DataGrid::sortIndicatorChanged);

    // Both bands follow the header's sections, so their cells line up with the columns.
    m_filterRow = new DataGridBand(m_view->header(), gridPage);
    m_filterRow->setObjectName(QStringLiteral("filterRow"));
    m_filterRow->hide();
    gridLayout->addWidget(m_filterRow);
    gridLayout->addWidget(m_view, 1);
    m_footer = new DataGridBand(m_view->header(), gridPage);
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->hide();
    gridLayout->addWidget(m_footer);

    m_filterBox = new QWidget(gridPage);
    m_filterBox->setObjectName(QStringLiteral("filterBox"));
    auto* boxLayout = new QHBoxLayout(m_filterBox);
    boxLayout->setContentsMargins(2, 2, 2, 2);
    auto* clear = new QToolButton(m_filterBox);
    clear->setObjectName(QStringLiteral("btnClearFilter"));
    clear->setText(QStringLiteral("✕"));
    clear->setToolTip(QStringLiteral("Limpar o filtro"));
    m_filterActive = new QCheckBox(QStringLiteral("Filtro ativo"), m_filterBox);
    m_filterActive->setObjectName(QStringLiteral("chkFilterActive"));
    m_filterActive->setChecked(true);
    m_filterText = new QLabel(m_filterBox);
    m_filterText->setObjectName(QStringLiteral("lbFilterText"));
    // While there is no filter yet, the box says how to make one.
    m_filterHint = new QLabel(m_filterBox);
    m_filterHint->setObjectName(QStringLiteral("lbFilterHint"));
    m_filterHint->setWordWrap(true);
    boxLayout->addWidget(clear);
    boxLayout->addWidget(m_filterActive);
    boxLayout->addWidget(m_filterText, 1);
    boxLayout->addWidget(m_filterHint, 1);
    m_filterBox->hide();
    // Signals are blocked while clearing the edits so that the filter timer is not restarted; the
    // model's filters are then cleared at once.
    connect(clear, &QToolButton::clicked, this, [this] {
        for (QWidget* w : m_filterRow->cells())
            if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                const QSignalBlocker block(edit);
                edit->clear();
            }
        m_filter.clearFilters();
    });
    connect(m_filterActive, &QCheckBox::toggled, &m_filter, &core::GridFilterModel::setFilterActive);
    connect(&m_filter, &core::GridFilterModel::filterChanged, this, [this] {
        updateFilterBox();
        scheduleFooter();
        updateNavigation();
    });
    gridLayout->addWidget(m_filterBox);

    m_fetchError = new QLabel(gridPage);
    m_fetchError->setObjectName(QStringLiteral("lbFetchError"));
    // The fetch-error label stays hidden until fetchFailed fills it; datasetReset hides it again.
    m_fetchError->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_fetchError->setWordWrap(true);
    m_fetchError->hide();
    gridLayout->addWidget(m_fetchError);
    m_stack->addWidget(gridPage);

    m_chart = new DataGridChart(m_stack);
    m_chart->setObjectName(QStringLiteral("cxGridDBChartView"));
    m_stack->addWidget(m_chart);
    // A click on a category drills one level into it. With levels the group columns capped at
    // ChartCategoryLevels, drilling stops one short: two levels and an empty path push one key,
    // then a path of one returns.
    connect(m_chart, &DataGridChart::categoryActivated, this, [this](int category) {
        const auto& keys = m_chart->chartData().keys;
        const size_t levels = std::min<size_t>(m_groups.groupColumns().size(), core::ChartCategoryLevels);
        if (category < 0 || size_t(category) >= keys.size() || m_drillPath.size() + 1 >= levels)
            return;
        m_drillPath.push_back(keys[size_t(category)]);
        refreshChart();
    });
    // Going up with an empty path just redraws the same level.
    connect(m_chart, &DataGridChart::levelUp, this, [this] {
        if (!m_drillPath.empty())
            m_drillPath.pop_back();
        refreshChart();
    });

    m_viewBar = new QToolBar(this);
    m_viewBar->setObjectName(QStringLiteral("tbViews"));
    layout->addWidget(m_viewBar);

    // The footer timer coalesces bursts of inserted or changed rows into one recomputation 150 ms
    // after the last.
    m_footerTimer = new QTimer(this);
    m_footerTimer->setSingleShot(true);
    m_footerTimer->setInterval(150);
    connect(m_footerTimer, &QTimer::timeout, this, &DataGrid::updateFooter);
    // The filter timer applies the filter row 300 ms after the last keystroke.
    m_filterTimer = new QTimer(this);
    m_filterTimer->setSingleShot(true);
    m_filterTimer->setInterval(300);
    // Only columns whose edit text differs from the proxy's filter are applied, so untouched
    // columns cause no refiltering.
    connect(m_filterTimer, &QTimer::timeout, this, [this] {
        const auto& cells = m_filterRow->cells();
        for (size_t c = 0; c < cells.size(); ++c)
            if (auto* edit = qobject_cast<QLineEdit*>(cells[c]);
                edit && edit->text() != m_filter.columnFilter(int(c)))
                setColumnFilter(int(c), edit->text());
    });

    // With dynamic sorting and filtering off, the proxy does not re-sort or refilter on every data
    // change; sorting happens only through sortIndicatorChanged.
    m_filter.setDynamicSortFilter(false);
    buildToolBar();
    // Translation follows buildToolBar so the named actions exist to be translated, and the count
    // caption is read afterwards so the translated text is what datasetReset restores.
    TranslateControls(this, GridSection, core::lang().LanguageFile);
    m_countCaption = action(QStringLiteral("btnCountRec"))->text();
    // Installs m_filter as the view's model and connects its selection model to rowChanged before
    // anything reads the current row.
    useModel();
    updateNavigation();
}

DataGrid::~DataGrid() {
    // The group model stops referring to the filter proxy while both still exist.
    m_groups.setFilterModel(nullptr);
}

// Named by object name so action() can find it later; a null bar leaves the action off every
// toolbar, for menus.
QAction* DataGrid::addAction(QToolBar* bar, const char* name, const QString& text, const QString& hint) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        a->setToolTip(hint);
    if (bar)
        bar->addAction(a);
    return a;
}

// Returns null for a name never created; callers rely on the names made in buildToolBar.
QAction* DataGrid::action(const QString& objectName) const {
    return findChild<QAction*>(objectName);
}

void DataGrid::buildToolBar() {
    QToolBar* bar = m_toolBar;
    // Editing actions carry the "editing" property, which datasetReset uses to hide them for a
    // dataset that is not editable; each runs inside run so database errors become a message.
    const auto edit = [this](const char* name, const QString& hint, const std::function<void()>& f) {
        QAction* a = addAction(m_toolBar, name, hint, hint);
        a->setProperty("editing", true);
        connect(a, &QAction::triggered, this, [this, f] { run(f); });
        return a;
    };
    // Ignored while inserting. An open editor is dropped and an edit is cancelled first. The new
    // row goes at the current row, or after the loaded rows when there is none, and becomes
    // current.
    edit("btnInsert", QStringLiteral("Inserir"), [this] {
        if (!m_dataset || m_dataset->state() == GridDataset::State::Insert)
            return;
        static_cast<GridView*>(m_view)->finishEditing(false);
        if (m_dataset->state() == GridDataset::State::Edit)
            m_dataset->cancel();
        const int current = currentRow();
        const int row = current >= 0 ? current : m_dataset->loadedRows();
        m_dataset->insert(row);
        setCurrentRow(m_dataset->editRow());
    });
    edit("btnDelete", QStringLiteral("Deletar"), [this] {
        static_cast<GridView*>(m_view)->finishEditing(false);
        if (m_dataset && currentRow() >= 0)
            m_dataset->remove(currentRow());
    });
    // A pending edit or insert is discarded before the current row enters Edit and its current
    // cell opens an editor.
    edit("btnEdit", QStringLiteral("Editar"), [this] {
        cancelPending();
        const int row = currentRow();
        if (m_dataset && row >= 0) {
            m_dataset->edit(row);
            m_view->edit(m_view->currentIndex());
        }
    });
    // The editor's value is committed to the model first, so a value still being typed is part of
    // the post.
    edit("btnPost", QStringLiteral("Salvar"), [this] {
        static_cast<GridView*>(m_view)->finishEditing(true);
        if (m_dataset)
            m_dataset->post();
    });
    edit("btnCancel", QStringLiteral("Cancelar"), [this] {
        static_cast<GridView*>(m_view)->finishEditing(false);
        if (m_dataset)
            m_dataset->cancel();
    });
    edit("btnRefresh", QStringLiteral("Atualizar"), [this] {
        static_cast<GridView*>(m_view)->finishEditing(false);
        if (m_dataset && currentRow() >= 0)
            m_dataset->refreshRow(currentRow());
    });
    // The separator is marked too, so it hides with the editing actions.
    bar->addSeparator()->setProperty("editing", true);

    connect(addAction(bar, "btnFirst", QStringLiteral("Primeiro"), QStringLiteral("Primeiro")),
            &QAction::triggered, this, [this] {
                // Navigation discards a pending edit or insert instead of posting it.
                cancelPending();
                moveTo(0);
            });
    connect(addAction(bar, "btnPrior", QStringLiteral("Anterior"), QStringLiteral("Anterior")),
            &QAction::triggered, this, [this] {
                cancelPending();
                moveTo(std::max(0, position() - 1));
            });
    connect(addAction(bar, "btnNext", QStringLiteral("Próximo"), QStringLiteral("Próximo")),
            &QAction::triggered, this, [this] {
                cancelPending();
                // At the last shown row with rows still to read, one more batch is fetched and
                // waited for, so the next row exists; otherwise moveTo ignores a position past the
                // end.
                const int next = position() + 1;
                if (next >= int(rowsShown().size()) && m_dataset && m_dataset->canFetchMore()) {
                    m_dataset->fetchMore();
                    m_dataset->waitForIdle();
                }
                moveTo(next);
            });
    connect(addAction(bar, "btnLast", QStringLiteral("Último"), QStringLiteral("Último")),
            &QAction::triggered, this, [this] {
                cancelPending();
                // Loads every row first, so the last row is the real last row of the query.
                if (m_dataset && !m_dataset->allRowsLoaded())
                    ensureAllRows();
                moveTo(int(rowsShown().size()) - 1);
            });
    bar->addSeparator();

    QAction* filter =
        addAction(bar, "spFiltro", QStringLiteral("Filtro de Dados"), QStringLiteral("Filtro de Dados"));
    filter->setCheckable(true);
    connect(filter, &QAction::triggered, this, &DataGrid::toggleFilterBox);
    QAction* group = addAction(bar, "spGroupData", QStringLiteral("Agrupamento de Dados"),
                               QStringLiteral("Agrupamento de Dados"));
    group->setCheckable(true);
    // Hiding the group box does not remove the grouping; it only shows or hides the chooser.
    connect(group, &QAction::toggled, m_groupBox, &QWidget::setVisible);

    QAction* sums = addAction(bar, "spSomatorios", QStringLiteral("Σ"));
    sums->setCheckable(true);
    auto* menu = new QMenu(this);
    m_summaryGroup = new QActionGroup(this);
    // At most one summary kind is checked, and none may be; toggleSummaries unchecks all when
    // summaries go off.
    m_summaryGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const std::pair<const char*, std::pair<QString, SummaryKind>> kinds[] = {
        {"spSum", {QStringLiteral("Soma (SUM)"), SummaryKind::Sum}},
        {"spCount", {QStringLiteral("Contador (COUNT)"), SummaryKind::Count}},
        {"spAVG", {QStringLiteral("Média (AVG)"), SummaryKind::Avg}},
        {"spMAX", {QStringLiteral("Máximo (MAX)"), SummaryKind::Max}},
        {"spMIN", {QStringLiteral("Mínimo (MIN)"), SummaryKind::Min}},
    };
    for (const auto& [name, item] : kinds) {
        QAction* a = addAction(nullptr, name, item.first);
        a->setCheckable(true);
        m_summaryGroup->addAction(a);
        menu->addAction(a);
        const SummaryKind kind = item.second;
        connect(a, &QAction::triggered, this, [this, kind] { chooseSummary(kind); });
    }
    sums->setMenu(menu);
    connect(sums, &QAction::triggered, this, &DataGrid::toggleSummaries);

    QAction* print = addAction(bar, "spImprimir", QStringLiteral("Imprimir"));
    print->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
    connect(print, &QAction::triggered, this, [this] {
        // The printout covers every row, so all are loaded before it is built.
        ensureAllRows();
        previewDataGrid(this, printout());
    });

    auto* exportMenu = new QMenu(this);
    const std::pair<const char*, std::pair<QString, Export>> exports[] = {
        {"spExcel", {QStringLiteral("Planilha do Excel"), Export::Spreadsheet}},
        {"spXML", {QStringLiteral("Arquivo XML"), Export::Xml}},
        {"spHTML", {QStringLiteral("Arquivo HTML"), Export::Html}},
        {"spCSV", {QStringLiteral("Arquivo CSV"), Export::Text}},
    };
    for (const auto& [name, item] : exports) {
        QAction* a = addAction(nullptr, name, item.first);
        exportMenu->addAction(a);
        const Export format = item.second;
        connect(a, &QAction::triggered, this, [this, format] { askExport(format); });
    }
    exportMenu->addSeparator();
    QAction* bmp = addAction(nullptr, "spBMP", QStringLiteral("Exportar Gráfico para Bitmap"));
    QAction* jpg = addAction(nullptr, "spJPG", QStringLiteral("Exportar Gráfico para JPEG"));
    exportMenu->addAction(bmp);
    exportMenu->addAction(jpg);
    connect(bmp, &QAction::triggered, this, [this] { askChartExport(false); });
    connect(jpg, &QAction::triggered, this, [this] { askChartExport(true); });
    QAction* exportAction = addAction(bar, "spExportar", QStringLiteral("Exportar"));
    exportAction->setMenu(exportMenu);
    // The export button only opens its menu; the Σ button below toggles summaries on a click and
    // opens its menu from the arrow.
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(exportAction)))
        button->setPopupMode(QToolButton::InstantPopup);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(sums)))
        button->setPopupMode(QToolButton::MenuButtonPopup);

    QAction* count = addAction(bar, "btnCountRec", QStringLiteral("Contar Registros"));
    connect(count, &QAction::triggered, this, &DataGrid::countRecords);

    // The two view actions are exclusive, so exactly one is checked after grid is checked here.
    auto* views = new QActionGroup(this);
    QAction* grid = addAction(m_viewBar, "spGrid", QStringLiteral("Visualização de Grade"));
    QAction* chart = addAction(m_viewBar, "spGrafico", QStringLiteral("Visualização de Gráfico"));
    for (QAction* a : {grid, chart}) {
        a->setCheckable(true);
        views->addAction(a);
    }
    grid->setChecked(true);
    connect(grid, &QAction::triggered, this, &DataGrid::showGridView);
    connect(chart, &QAction::triggered, this, &DataGrid::showChartView);
}

void DataGrid::setDataset(GridDataset* dataset) {
    // Connections to the previous dataset are dropped first, so its signals no longer reach this
    // grid.
    for (const auto& c : m_datasetConnections)
        disconnect(c);
    m_datasetConnections.clear();
    m_dataset = dataset;
    m_filter.setDataset(dataset);
    if (dataset) {
        m_datasetConnections = {
            connect(dataset, &QAbstractItemModel::modelReset, this, &DataGrid::datasetReset),
            connect(dataset, &QAbstractItemModel::rowsInserted, this,
                    [this] {
                        // The first rows after a reset size the columns to their contents once;
                        // m_fitColumns is set again by datasetReset.
                        if (m_fitColumns && m_dataset->rowCount() > 0) {
                            m_fitColumns = false;
                            for (int c = 0; c < m_dataset->columnCount(); ++c)
                                m_view->resizeColumnToContents(c);
                        }
                        // With no current index, the first row becomes current as soon as rows
                        // arrive.
                        if (!m_view->currentIndex().isValid() && m_view->model()->rowCount() > 0)
                            m_view->setCurrentIndex(m_view->model()->index(0, 0));
                        scheduleFooter();
                        updateNavigation();
                    }),
            connect(dataset, &QAbstractItemModel::rowsRemoved, this,
                    [this] {
                        scheduleFooter();
                        updateNavigation();
                    }),
            connect(dataset, &QAbstractItemModel::dataChanged, this, &DataGrid::scheduleFooter),
            connect(dataset, &GridDataset::stateChanged, this, &DataGrid::updateNavigation),
            connect(dataset, &GridDataset::fetchFailed, this,
                    [this](const QString& message) {
                        // A failed fetch is shown under the grid rather than in a box, and the
                        // navigation is refreshed with it.
                        m_fetchError->setText(message);
                        m_fetchError->show();
                        updateNavigation();
                    }),
            connect(dataset, &GridDataset::editError, this,
                    [this](const QString& message) { showError(message); }),
            connect(dataset, &QObject::destroyed, this, &DataGrid::datasetReset),
        };
    }
    // Runs for a null dataset too, clearing the columns, bands and actions.
    datasetReset();
}

void DataGrid::setEnvironment(const core::GridEnvironment* environment) {
    m_environment = environment;
    // The filter row's hint and visibility and the box's hint depend on the environment.
    rebuildBands();
    updateFilterBox();
}

void DataGrid::setColumnBold(int column, bool bold) {
    if (bold)
        m_boldColumns.insert(column);
    else
        m_boldColumns.remove(column);
    // Remembers the column aliases the marks were set for, so that datasetReset can tell whether
    // they still apply.
    m_boldColumnsOf.clear();
    if (m_dataset)
        for (const fb::Column& c : m_dataset->columns())
            m_boldColumnsOf << c.alias;
    // Only the header's viewport is repainted; BoldHeader reads the set while painting.
    m_view->header()->viewport()->update();
}

// Brings the grid back to its initial view of the dataset: no groups, drill path, sort or open
// filter box, the grid page, fresh bands and group choices, and the editing actions shown only for
// an editable dataset.
void DataGrid::datasetReset() {
    QStringList columnNames;
    if (m_dataset)
        for (const fb::Column& c : m_dataset->columns())
            columnNames << c.alias;
    // A closed dataset (no columns) keeps the marks for its reopening.
    if (!columnNames.isEmpty() && columnNames != m_boldColumnsOf)
        m_boldColumns.clear();
    m_drillPath.clear();
    m_groups.setGroupColumns({});
    m_filterBoxMode = FilterBox::WhenNotEmpty;
    if (QAction* a = action(QStringLiteral("spFiltro")))
        a->setChecked(false);
    // With the groups cleared this puts m_filter back as the model.
    useModel();
    m_view->header()->setSortIndicator(-1, Qt::AscendingOrder);
    rebuildBands();
    // The next rows to arrive size the columns to their contents.
    m_fitColumns = true;
    m_fetchError->clear();
    m_fetchError->hide();
    action(QStringLiteral("btnCountRec"))->setText(m_countCaption);
    action(QStringLiteral("spGrid"))->setChecked(true);
    m_stack->setCurrentIndex(0);
    const bool editable = m_dataset && m_dataset->isEditable();
    for (QAction* a : m_toolBar->actions())
        if (a->property("editing").toBool())
            a->setVisible(editable);
    // The placeholder goes first, matching the index-1 used when a column is chosen.
    m_groupAdd->clear();
    m_groupAdd->addItem(gridText("ChooseColumn", QStringLiteral("(escolha uma coluna)")));
    if (m_dataset)
        for (const fb::Column& c : m_dataset->columns())
            m_groupAdd->addItem(c.alias);
    // Summaries stay on across reloads; their rows are loaded once the new query is open.
    m_footer->setVisible(m_summariesOn && m_dataset && m_dataset->columnCount() > 0);
    updateFooter();
    if (m_summariesOn)
        QTimer::singleShot(0, this, &DataGrid::applySummaries);
    updateFilterBox();
    updateNavigation();
}

// Makes one filter edit and one footer cell per column. Each edit starts with the proxy's current
// filter for its column, restarts the filter timer on every change, and applies at once on Enter.
// With no columns both bands are empty and the filter row is hidden.
void DataGrid::rebuildBands() {
    const int columns = m_dataset ? m_dataset->columnCount() : 0;
    const QString hint = core::gridFilterRowHint(m_environment);
    std::vector<QWidget*> edits, labels;
    for (int c = 0; c < columns; ++c) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("filterRow_%1").arg(c));
        edit->setPlaceholderText(hint);
        edit->setToolTip(hint);
        edit->setText(m_filter.columnFilter(c));
        connect(edit, &QLineEdit::textChanged, m_filterTimer, qOverload<>(&QTimer::start));
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            m_filterTimer->stop();
            applyFilterRow();
        });
        edits.push_back(edit);
        auto* label = new FooterCell;
        label->setObjectName(QStringLiteral("footer_%1").arg(c));
        labels.push_back(label);
    }
    m_filterRow->setCells(edits);
    m_footer->setCells(labels);
    m_filterRow->setVisible(core::gridFilterRowShown(m_environment) && columns > 0);
}

// Widths are read before the switch because setModel rebuilds the header's sections. The filter
// proxy is attached to the group model before the group model is shown, and detached only after
// the view has left it. The old selection model is deleted here because setModel does not delete
// it, and the new one is wired to rowChanged again. Widths are restored only when the column count
// matches, and the dataset row that was current stays current.
void DataGrid::useModel() {
    const bool grouped = !m_groups.groupColumns().empty();
    QAbstractItemModel* wanted = grouped ? static_cast<QAbstractItemModel*>(&m_groups) : &m_filter;
    std::vector<int> widths;
    for (int c = 0; c < m_view->header()->count(); ++c)
        widths.push_back(m_view->header()->sectionSize(c));
    if (grouped)
        m_groups.setFilterModel(&m_filter);
    if (m_view->model() != wanted) {
        const int row = currentRow();
        QItemSelectionModel* old = m_view->selectionModel();
        m_view->setModel(wanted);
        delete old;
        connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &DataGrid::rowChanged);
        if (widths.size() == size_t(m_view->header()->count()))
            for (size_t c = 0; c < widths.size(); ++c)
                m_view->header()->resizeSection(int(c), widths[c]);
        if (row >= 0)
            setCurrentRow(row);
    }
    if (!grouped)
        m_groups.setFilterModel(nullptr);
    m_view->setRootIsDecorated(grouped);
    spanGroupRows();
    m_filterRow->relayout();
    m_footer->relayout();
}

// Maps the view's current index to a dataset row through whichever model is shown; -1 with no
// current index or no dataset.
int DataGrid::currentRow() const {
    const QModelIndex index = m_view->currentIndex();
    if (!index.isValid() || !m_dataset)
        return -1;
    if (m_view->model() == &m_groups)
        return m_groups.datasetRow(index);
    return m_filter.mapToSource(m_filter.index(index.row(), 0)).row();
}

// Out-of-range rows are ignored. The current column is kept; in groups, every ancestor is expanded
// so the row is visible, and a row hidden by the filter maps to an invalid index and leaves the
// current index as it is.
void DataGrid::setCurrentRow(int datasetRow) {
    if (!m_dataset || datasetRow < 0 || datasetRow >= m_dataset->rowCount())
        return;
    const int column = std::max(0, m_view->currentIndex().column());
    QModelIndex index;
    if (m_view->model() == &m_groups) {
        index = m_groups.indexOfDatasetRow(datasetRow, column);
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            m_view->expand(p);
    } else {
        const QModelIndex proxy = m_filter.mapFromSource(m_dataset->index(datasetRow, 0));
        index = proxy.isValid() ? m_filter.index(proxy.row(), column) : QModelIndex();
    }
    if (index.isValid()) {
        m_view->setCurrentIndex(index);
        m_view->scrollTo(index);
    }
}

// Dataset rows in display order, after filtering, sorting and grouping.
std::vector<int> DataGrid::rowsShown() const {
    if (m_view->model() == &m_groups)
        return m_groups.datasetRows();
    return m_filter.datasetRows();
}

// Position among the shown data rows, not a view row. Under groups the group rows are not counted,
// so the current dataset row is looked up in datasetRows; -1 when it is not among them.
int DataGrid::position() const {
    const QModelIndex index = m_view->currentIndex();
    if (!index.isValid())
        return -1;
    if (m_view->model() != &m_groups)
        return index.row();
    const int row = currentRow();
    const std::vector<int> rows = m_groups.datasetRows();
    const auto it = std::find(rows.begin(), rows.end(), row);
    return it == rows.end() ? -1 : int(it - rows.begin());
}

// Reopens the query inside run, so a failure becomes a message. Batches are then read and waited
// for until the proxy holds more than rowPosition rows, the query is exhausted or the dataset
// closes. The position is clamped to the last row; with no rows the clamp gives -1 and moveTo does
// nothing.
void DataGrid::reload(int rowPosition) {
    if (!m_dataset)
        return;
    run([this] { m_dataset->reopen(); });
    while (m_dataset->isOpen() &&
           (m_dataset->isFetching() || (m_filter.rowCount() <= rowPosition && m_dataset->canFetchMore()))) {
        if (!m_dataset->isFetching())
            m_dataset->fetchMore();
        m_dataset->waitForIdle();
    }
    moveTo(std::min(rowPosition, m_filter.rowCount() - 1));
}

// A negative or out-of-range position leaves the current row as it is; the navigation is refreshed
// either way.
void DataGrid::moveTo(int pos) {
    if (pos < 0)
        return;
    if (m_view->model() != &m_groups) {
        if (pos < m_filter.rowCount()) {
            const QModelIndex index = m_filter.index(pos, std::max(0, m_view->currentIndex().column()));
            m_view->setCurrentIndex(index);
            m_view->scrollTo(index);
        }
    } else {
        const std::vector<int> rows = m_groups.datasetRows();
        if (size_t(pos) < rows.size())
            setCurrentRow(rows[size_t(pos)]);
    }
    updateNavigation();
}

// Closes any editor without committing and cancels a pending Edit or Insert; Browse and Inactive
// are left as they are.
void DataGrid::cancelPending() {
    static_cast<GridView*>(m_view)->finishEditing(false);
    if (m_dataset && m_dataset->state() != GridDataset::State::Browse &&
        m_dataset->state() != GridDataset::State::Inactive)
        m_dataset->cancel();
}

// Only fb::Error is caught and shown; on that path the navigation still reflects whatever state
// the dataset was left in.
void DataGrid::run(const std::function<void()>& f) {
    try {
        f();
    } catch (const fb::Error& e) {
        showError(e.message());
    }
    updateNavigation();
}

void DataGrid::rowChanged() {
    // Leaving the row being edited writes it, as a database grid does; a new row left untouched goes.
    if (m_dataset && m_dataset->state() != GridDataset::State::Browse &&
        m_dataset->state() != GridDataset::State::Inactive && currentRow() != m_dataset->editRow()) {
        const int target = currentRow();
        // Cancelling an untouched insert removes its row, so rows after it move up by one: an
        // insert at 3 and a move to 5 must land on row 4.
        const bool insertedBefore =
            m_dataset->state() == GridDataset::State::Insert && m_dataset->editRow() < target;
        try {
            if (m_dataset->state() == GridDataset::State::Insert && !m_dataset->isModified()) {
                m_dataset->cancel();
                // Deferred so that the selection change in progress finishes before the current
                // row is set again.
                QTimer::singleShot(0, this, [this, target, insertedBefore] {
                    setCurrentRow(insertedBefore ? target - 1 : target);
                });
            } else {
                m_dataset->post();
            }
        } catch (const fb::Error& e) {
            // A failed post returns to the row still being edited, after the current change has
            // settled, and the error is shown.
            const int back = m_dataset->editRow();
            QTimer::singleShot(0, this, [this, back] { setCurrentRow(back); });
            showError(e.message());
        }
    }
    updateNavigation();
    // Emitted on every current-row change, edit or not, with -1 when no dataset row is current.
    emit currentRowChanged(currentRow());
}

void DataGrid::updateNavigation() {
    static_cast<GridView*>(m_view)->indicator->update();
    const auto state = m_dataset ? m_dataset->state() : GridDataset::State::Inactive;
    const bool editing = state == GridDataset::State::Edit || state == GridDataset::State::Insert;
    action(QStringLiteral("btnEdit"))->setEnabled(!editing && state != GridDataset::State::Inactive);
    action(QStringLiteral("btnPost"))->setEnabled(editing);
    action(QStringLiteral("btnCancel"))->setEnabled(editing);
    // The row count is taken from the shown model: data rows only under groups, proxy rows
    // otherwise.
    const int count = m_view->model() == &m_groups ? int(m_groups.datasetRows().size()) : m_filter.rowCount();
    const int pos = position();
    // A fetch error counts as nothing more to read, so Next and Last turn off at the last loaded
    // row.
    const bool moreToRead = m_dataset && !m_dataset->atEnd() && m_dataset->fetchError().isEmpty();
    // With 10 rows shown, position 9 and the query exhausted, atEnd holds: Next and Last are off
    // and First and Prior are on. First and Prior are enabled whenever atEnd holds or the position
    // is past 0.
    const bool atEnd = count == 0 || (pos >= count - 1 && !moreToRead);
    action(QStringLiteral("btnLast"))->setEnabled(!atEnd);
    action(QStringLiteral("btnNext"))->setEnabled(!atEnd);
    action(QStringLiteral("btnFirst"))->setEnabled(atEnd || pos > 0);
    action(QStringLiteral("btnPrior"))->setEnabled(atEnd || pos > 0);
}

// Returns false with no dataset or a closed one. While a load is in progress, a busy progress
// dialog (range 0..0) appears after 300 ms, counts the rows read, and can cancel the load; a local
// event loop waits for loadFinished or fetchFailed. Returns whether all rows ended up loaded,
// which is false after a cancel or failure.
bool DataGrid::ensureAllRows() {
    if (!m_dataset || !m_dataset->isOpen())
        return false;
    m_dataset->SetGridMode(false);
    if (m_dataset->isFetching()) {
        QProgressDialog progress(this);
        progress.setObjectName(QStringLiteral("dlgLoading"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setRange(0, 0);
        progress.setMinimumDuration(300);
        progress.setCancelButtonText(gridText("Cancel", QStringLiteral("Cancelar")));
        progress.setLabelText(QString::number(m_dataset->loadedRows()) + u' ' + m_countWord);
        QEventLoop loop;
        const auto onProgress = connect(m_dataset, &GridDataset::loadProgress, &progress, [&](int rows) {
            progress.setLabelText(QString::number(rows) + u' ' + m_countWord);
        });
        connect(m_dataset, &GridDataset::loadFinished, &loop, &QEventLoop::quit);
        connect(m_dataset, &GridDataset::fetchFailed, &loop, &QEventLoop::quit);
        connect(&progress, &QProgressDialog::canceled, m_dataset, &GridDataset::cancelLoad);
        // Checked again because the load can finish while the dialog is being set up; without it
        // the loop would wait for a signal already sent.
        if (m_dataset->isFetching())
            loop.exec();
        disconnect(onProgress);
    }
    return m_dataset->allRowsLoaded();
}

void DataGrid::sortIndicatorChanged(int column, Qt::SortOrder order) {
    if (column < 0 || !m_dataset)
        return;
    // All rows are loaded first so the sort orders every row, not only the loaded part.
    ensureAllRows();
    const int row = currentRow();
    // Keep the current row where the sort puts it.
    QPersistentModelIndex keep =
        row >= 0 ? QPersistentModelIndex(m_dataset->index(row, 0)) : QPersistentModelIndex();
    m_filter.sort(column, order);
    // The dataset row does not change with a proxy sort; setCurrentRow finds its new proxy
    // position and scrolls to it.
    if (keep.isValid())
        setCurrentRow(keep.row());
    updateNavigation();
}

// A non-empty filter loads every row first so that no matching row is missed. The column's edit is
// brought in line with the text with its signals blocked, so the filter timer does not fire again;
// column 2 with "abc" sets both the edit and the proxy filter.
void DataGrid::setColumnFilter(int column, const QString& text) {
    if (!m_dataset)
        return;
    if (!text.trimmed().isEmpty())
        ensureAllRows();
    if (size_t(column) < m_filterRow->cells().size())
        if (auto* edit = qobject_cast<QLineEdit*>(m_filterRow->cells()[size_t(column)]);
            edit && edit->text() != text) {
            const QSignalBlocker block(edit);
            edit->setText(text);
        }
    m_filter.setColumnFilter(column, text);
}

// Applies at once what the filter timer would apply after its pause, only for columns whose text
// differs.
void DataGrid::applyFilterRow() {
    const auto& cells = m_filterRow->cells();
    for (size_t c = 0; c < cells.size(); ++c)
        if (auto* edit = qobject_cast<QLineEdit*>(cells[c]);
            edit && edit->text() != m_filter.columnFilter(int(c)))
            setColumnFilter(int(c), edit->text());
}

// Switches between a box shown only while a filter exists and a box always shown; switching to
// always loads all rows first.
void DataGrid::toggleFilterBox() {
    if (m_filterBoxMode == FilterBox::WhenNotEmpty) {
        ensureAllRows();
        m_filterBoxMode = FilterBox::Always;
    } else {
        m_filterBoxMode = FilterBox::WhenNotEmpty;
    }
    action(QStringLiteral("spFiltro"))->setChecked(m_filterBoxMode == FilterBox::Always);
    updateFilterBox();
}

// The filter text shows when a filter exists and the hint when none does; the hint depends on
// whether the environment shows the filter row.
void DataGrid::updateFilterBox() {
    m_filterText->setText(m_filter.filterText());
    const bool none = !m_filter.hasFilter();
    m_filterText->setVisible(!none);
    m_filterHint->setVisible(none);
    m_filterHint->setText(
        core::gridFilterRowShown(m_environment)
            ? gridText("NoFilterRow",
                       QStringLiteral("Sem filtro: digite o valor procurado na linha de filtro, "
                                      "sobre os títulos das colunas."))
            : gridText(
                  "NoFilterRowOff",
                  QStringLiteral("Sem filtro: para filtrar, ligue a Filtragem Rápida (Config.ini, "
                                 "[OPCOES_GRID] FILTRA_RAPIDA=True); uma linha de filtro aparece sobre os "
                                 "títulos das colunas.")));
    m_filterBox->setVisible(m_filterBoxMode == FilterBox::Always || m_filter.hasFilter());
}

// A non-empty grouping loads all rows first. The current dataset row survives the switch of
// models, and the group-by buttons are rebuilt, one per grouped column in order, each removing its
// column on a click. With the chart shown, the drill path restarts, and with no groups left the
// grid page returns, since the chart needs a group.
void DataGrid::setGroupColumns(const std::vector<int>& columns) {
    if (!columns.empty())
        ensureAllRows();
    const int row = currentRow();
    m_groups.setGroupColumns(columns);
    useModel();
    if (row >= 0)
        setCurrentRow(row);
    // The group-by box lists the grouped columns; a click takes one out.
    for (QToolButton* b : m_groupBox->findChildren<QToolButton*>())
        delete b;
    int position = 0;
    for (int c : columns) {
        auto* b = new QToolButton(m_groupBox);
        b->setObjectName(QStringLiteral("btnGroup_%1").arg(c));
        b->setText(m_dataset ? m_dataset->columns()[size_t(c)].alias + QStringLiteral(" ✕") : QString());
        connect(b, &QToolButton::clicked, this, [this, c] {
            std::vector<int> rest = m_groups.groupColumns();
            rest.erase(std::remove(rest.begin(), rest.end(), c), rest.end());
            setGroupColumns(rest);
        });
        m_groupButtons->insertWidget(position++, b);
    }
    scheduleFooter();
    updateNavigation();
    if (isChartShown()) {
        m_drillPath.clear();
        if (columns.empty())
            showGridView();
        else
            refreshChart();
    }
}

// Walks the group tree depth-first with an explicit stack, spanning each group row's first column
// across the row.
void DataGrid::spanGroupRows() {
    // A group row's caption takes the whole row, so that it is read in full in any column width; with
    // summaries on, the group's sums are in its tooltip (and the grid's own in the footer).
    if (m_view->model() != &m_groups)
        return;
    std::vector<QModelIndex> stack{QModelIndex()};
    while (!stack.empty()) {
        const QModelIndex parent = stack.back();
        stack.pop_back();
        for (int r = 0; r < m_groups.rowCount(parent); ++r) {
            const QModelIndex index = m_groups.index(r, 0, parent);
            if (!index.data(core::GridGroupModel::IsGroupRole).toBool())
                break; // the rows of a group are all data rows
            m_view->setFirstColumnSpanned(r, parent, true);
            stack.push_back(index);
        }
    }
}

// Switching on always starts with Sum checked; switching off unchecks every kind.
void DataGrid::toggleSummaries(bool checked) {
    m_summariesOn = checked;
    m_summaryKind = SummaryKind::Sum;
    for (QAction* a : m_summaryGroup->actions())
        a->setChecked(checked && a->objectName() == QLatin1String("spSum"));
    applySummaries();
}

void DataGrid::chooseSummary(SummaryKind kind) {
    m_summaryKind = kind;
    m_summariesOn = true;
    action(QStringLiteral("spSomatorios"))->setChecked(true);
    // Maps the kind's integer value to its action name; entry 0 is empty, so no action matches it
    // and none stays checked.
    static const char* const names[] = {"", "spSum", "spMIN", "spMAX", "spCount", "spAVG"};
    for (QAction* a : m_summaryGroup->actions())
        a->setChecked(a->objectName() == QLatin1String(names[int(kind)]));
    applySummaries();
}

// The programmatic entry: None turns summaries off and unchecks the Σ button; any other kind is
// chosen as if from the menu.
void DataGrid::setSummaryKind(SummaryKind kind) {
    if (kind == SummaryKind::None) {
        action(QStringLiteral("spSomatorios"))->setChecked(false);
        toggleSummaries(false);
    } else {
        chooseSummary(kind);
    }
}

// With summaries on, all rows are loaded first. The group model gets the kind (None when off) for
// its groups' sums, and the footer is recomputed at once.
void DataGrid::applySummaries() {
    if (m_summariesOn)
        ensureAllRows();
    m_footer->setVisible(m_summariesOn && m_dataset && m_dataset->columnCount() > 0);
    m_groups.setSummaryKind(m_summariesOn ? m_summaryKind : SummaryKind::None);
    updateFooter();
}

// Restarts the timer, so changes arriving within 150 ms of each other give one footer update; with
// summaries off nothing is scheduled.
void DataGrid::scheduleFooter() {
    if (m_summariesOn)
        m_footerTimer->start();
}

void DataGrid::updateFooter() {
    const auto& labels = m_footer->cells();
    // With summaries off the row list is empty and every cell's text is cleared.
    const std::vector<int> rows = m_summariesOn && m_dataset ? rowsShown() : std::vector<int>();
    for (size_t c = 0; c < labels.size(); ++c) {
        auto* label = static_cast<FooterCell*>(labels[c]);
        QString text;
        // Only numeric columns get a summary; the others show an empty cell.
        if (m_summariesOn && m_dataset && core::isNumericKind(m_dataset->columnKind(int(c))))
            text = core::summaryText(m_summaryKind, core::summarize(*m_dataset, rows, int(c), m_summaryKind),
                                     m_dataset->locale());
        label->setSummary(text);
        // A new sum wider than its column widens the column.
        if (!text.isEmpty() && m_view->header()->sectionSize(int(c)) < label->wholeWidth())
            m_view->header()->resizeSection(int(c), label->wholeWidth());
    }
}

// Empty with summaries off or for a column outside the footer.
QString DataGrid::footerText(int column) const {
    const auto& labels = m_footer->cells();
    if (!m_summariesOn || column < 0 || size_t(column) >= labels.size())
        return {};
    return static_cast<QLabel*>(labels[size_t(column)])->text();
}

void DataGrid::countRecords() {
    if (!m_dataset)
        return;
    // With an active filter, the count is the filtered rows; otherwise it is the rows loaded so
    // far, not necessarily every row of the query.
    const int count =
        m_filter.hasFilter() && m_filter.isFilterActive() ? m_filter.rowCount() : m_dataset->loadedRows();
    action(QStringLiteral("btnCountRec"))->setText(QString::number(count) + u' ' + m_countWord);
}

// Page 1 of the stack is the chart; page 0 is the grid.
bool DataGrid::isChartShown() const {
    return m_stack->currentIndex() == 1;
}

void DataGrid::showGridView() {
    action(QStringLiteral("spGrid"))->setChecked(true);
    m_stack->setCurrentIndex(0);
}

// The chart needs at least one grouping level; without one the message is shown and the grid view
// is checked again. Otherwise it opens at the top level.
void DataGrid::showChartView() {
    if (m_groups.groupColumns().empty()) {
        showMessage(
            gridText("ChartNeedsGroup",
                     QStringLiteral("É necessário existir pelo menos um nível de agrupamento de dados!")));
        showGridView();
        return;
    }
    m_drillPath.clear();
    refreshChart();
    action(QStringLiteral("spGrafico"))->setChecked(true);
    m_stack->setCurrentIndex(1);
}

// The chart uses at most ChartCategoryLevels group columns, drawn from the shown rows and narrowed
// by the drill path; a non-empty path lets the chart go up a level.
void DataGrid::refreshChart() {
    if (!m_dataset)
        return;
    std::vector<int> levels = m_groups.groupColumns();
    if (levels.size() > size_t(core::ChartCategoryLevels))
        levels.resize(size_t(core::ChartCategoryLevels));
    m_chart->setData(core::buildChartData(*m_dataset, rowsShown(), levels, m_drillPath, m_dataset->locale()),
                     !m_drillPath.empty());
}

// Both tables are indexed by the format's integer value. An empty name means the user cancelled; a
// name without a suffix gets the format's one, so "dados" becomes "dados.xlsx".
void DataGrid::askExport(Export format) {
    static const QString filters[] = {
        QStringLiteral("Planilha do Excel (*.xlsx)"), QStringLiteral("Arquivo XML (*.xml)"),
        QStringLiteral("Arquivo HTML (*.html)"), QStringLiteral("Arquivo Texto (*.txt)")};
    static const QString suffixes[] = {QStringLiteral("xlsx"), QStringLiteral("xml"), QStringLiteral("html"),
                                       QStringLiteral("txt")};
    QString name = askSaveFileName(gridText("ExportTitle", QStringLiteral("Exportar dados")),
                                   filters[int(format)], suffixes[int(format)]);
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += u'.' + suffixes[int(format)];
    exportTo(format, name);
}

// Loads every row, then exports the shown rows in display order with the grid's caption. A failure
// is shown with the writer's error text; the result is returned either way.
bool DataGrid::exportTo(Export format, const QString& fileName) {
    if (!m_dataset)
        return false;
    ensureAllRows();
    core::GridExportSource source{m_dataset, rowsShown(), m_caption};
    QString error;
    bool ok = false;
    switch (format) {
    case Export::Spreadsheet:
        ok = exportXlsx(source, fileName, error);
        break;
    case Export::Xml:
        ok = core::exportXml(source, fileName, error);
        break;
    case Export::Html:
        ok = core::exportHtml(source, fileName, error);
        break;
    case Export::Text:
        ok = core::exportCsv(source, fileName, error);
        break;
    }
    if (!ok)
        showError(error);
    return ok;
}

// Does nothing unless the chart page is shown; a name without a suffix gets "jpeg" or "bmp".
void DataGrid::askChartExport(bool jpeg) {
    if (!isChartShown())
        return;
    const QString filter = jpeg ? QStringLiteral("Arquivo de imagem Bitmap (*.jpeg)")
                                : QStringLiteral("Arquivo de imagem Bitmap (*.bmp)");
    const QString suffix = jpeg ? QStringLiteral("jpeg") : QStringLiteral("bmp");
    QString name = askSaveFileName(gridText("ExportTitle", QStringLiteral("Exportar dados")), filter, suffix);
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += u'.' + suffix;
    exportChart(name, jpeg ? "JPEG" : "BMP");
}

bool DataGrid::exportChart(const QString& fileName, const char* format) {
    if (!isChartShown())
        return false;
    // The chart's picture is saved in the named image format; a failed save is reported with the
    // file name.
    if (!m_chart->picture().save(fileName, format)) {
        showError(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(fileName));
        return false;
    }
    return true;
}

// Headers are the column aliases, with numeric columns right-aligned. Without groups, the lines
// are the filtered rows in display order; with groups, a recursive walk writes each group as a
// line with its level and caption, followed by everything beneath it at the next level.
DataGridPrintout DataGrid::printout() const {
    DataGridPrintout out;
    out.caption = m_caption;
    if (!m_dataset)
        return out;
    const int columns = m_dataset->columnCount();
    std::vector<bool> right;
    for (int c = 0; c < columns; ++c) {
        out.headers << m_dataset->columns()[size_t(c)].alias;
        right.push_back(core::isNumericKind(m_dataset->columnKind(c)));
    }
    const auto dataLine = [&](int row) {
        DataGridPrintout::Line line;
        for (int c = 0; c < columns; ++c)
            line.cells << m_dataset->data(m_dataset->index(row, c)).toString();
        line.rightAligned = right;
        out.lines.push_back(std::move(line));
    };
    if (m_view->model() != &m_groups) {
        for (int row : m_filter.datasetRows())
            dataLine(row);
        return out;
    }
    // Groups as lines of their own, every row below them (none is left out).
    const std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int level) {
        for (int r = 0; r < m_groups.rowCount(parent); ++r) {
            const QModelIndex index = m_groups.index(r, 0, parent);
            if (index.data(core::GridGroupModel::IsGroupRole).toBool()) {
                DataGridPrintout::Line line;
                line.groupLevel = level;
                line.text = index.data().toString();
                out.lines.push_back(line);
                walk(index, level + 1);
            } else {
                dataLine(m_groups.datasetRow(index));
            }
        }
    };
    walk({}, 0);
    return out;
}

} // namespace qm::widgets
