/*
 * Runs the query builder window. Names dragged from the object list onto the work area become
 * table windows, and ticking their fields or editing join rows in the grid updates a
 * QueryBuilderState. After each such change, changed() rebuilds the SELECT text, the problems
 * label and the join lines. setConnection has to run before any table is added, because
 * AddTableWindow reads field names through the transaction that setConnection creates. The grid's
 * cell editors mirror m_state.joins() row for row, and m_loadingGrid keeps their change signals
 * from writing back into the state while the grid is being refilled.
 */
#include "querybuilder/TfrmQueryBuilder.h"

#include "core/Language.h"
#include "fb/Error.h"
#include "querybuilder/QueryBuilderMetadata.h"
#include "querybuilder/TFloatingWindow.h"
#include "querybuilder/TfrmJuncoes.h"
#include "widgets/Ask.h"
#include "widgets/BusyCursor.h"
#include "widgets/Icons.h"
#include "widgets/SqlTextEdit.h"
#include "widgets/TranslateForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::querybuilder {

namespace {

// Section under which langText looks up its keys in the language file.
const QString Section = QStringLiteral("frmQueryBuilder");

// Looks up the key in the current language under Section and falls back to the given Portuguese
// text, which is read as UTF-8.
QString langText(const char* key, const char* portuguese) {
    return core::lang().text(Section, QLatin1String(key), QString::fromUtf8(portuguese));
}

// A function-local static shared by every builder window and empty at first, so EditJoinCondition
// runs the dialog modally until setJoinDialogHandler stores a handler.
std::function<bool(TfrmJuncoes&)>& joinDialogHandler() {
    static std::function<bool(TfrmJuncoes&)> handler;
    return handler;
}

// Where new windows go when a table is added without a drop point.
constexpr int Margin = 12;

} // namespace

// Drag-only with single selection, so each drag carries exactly one object name.
TObjectList::TObjectList(QWidget* parent) : QListWidget(parent) {
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QMimeData* TObjectList::mimeData(const QList<QListWidgetItem*>& items) const {
    auto* data = QListWidget::mimeData(items);
    if (!items.isEmpty()) {
        // The name goes under the private MimeType, which is the only data dropEvent accepts, and
        // also as plain text for other drop targets.
        data->setData(MimeType, items.first()->text().toUtf8());
        data->setText(items.first()->text());
    }
    return data;
}

// Filled with the Base palette role, so the area behind and between the table windows is painted
// as a blank page.
TBuilderCanvas::TBuilderCanvas(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

// Unites the geometry of the visible direct children and grows to the far edge plus Margin, but
// never below the viewport. Example: viewport 800x500 and windows reaching right 900, bottom 300
// give 912x500. With no visible child the union stays an empty rect and the canvas takes the
// viewport size.
void TBuilderCanvas::fitChildren(const QSize& visible) {
    QRect all;
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            all |= w->geometry();
    resize(std::max(visible.width(), all.right() + Margin),
           std::max(visible.height(), all.bottom() + Margin));
}

void TBuilderCanvas::dragEnterEvent(QDragEnterEvent* event) {
    // Every drag is accepted here, and the check for MimeType data is left to dropEvent.
    event->acceptProposedAction();
}

void TBuilderCanvas::dragMoveEvent(QDragMoveEvent* event) {
    event->acceptProposedAction();
}

void TBuilderCanvas::dropEvent(QDropEvent* event) {
    // Only names dragged from the object list make windows.
    const QByteArray name = event->mimeData()->data(TObjectList::MimeType);
    // A drop without the name data is neither accepted nor turned into a window.
    if (name.isEmpty())
        return;
    event->acceptProposedAction();
    // The drop point is in canvas coordinates, and AddTableWindow uses it as the new window's
    // top-left corner.
    emit tableDropped(QString::fromUtf8(name), event->position().toPoint());
}

void TBuilderCanvas::paintEvent(QPaintEvent* event) {
    // The background is painted first and the lines on top of it, and child windows paint over the
    // canvas, so the lines show under the windows.
    QWidget::paintEvent(event);
    if (!drawLines)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    drawLines(p);
}

TfrmQueryBuilder::TfrmQueryBuilder(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmQueryBuilder"));
    setWindowTitle(QStringLiteral("Construtor de Consultas"));

    SpTBXToolbar1 = new QToolBar(this);
    SpTBXToolbar1->setObjectName(QStringLiteral("SpTBXToolbar1"));
    SpTBXToolbar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpTBXItem1 = SpTBXToolbar1->addAction(widgets::icons::named(QStringLiteral("sql-editor")),
                                          QStringLiteral("Executar SQL"));
    SpTBXItem1->setObjectName(QStringLiteral("SpTBXItem1"));
    SpTBXItem1->setToolTip(QStringLiteral("Executar SQL"));

    // "Objetos do Banco" at the left.
    dpObjetos = new QWidget;
    dpObjetos->setObjectName(QStringLiteral("dpObjetos"));
    auto* objectsTitle = new QLabel(QStringLiteral("Objetos do Banco"));
    objectsTitle->setObjectName(QStringLiteral("lblObjetos"));
    objectsTitle->setStyleSheet(QStringLiteral("font-weight: bold; padding: 2px;"));
    ListView2 = new TObjectList;
    ListView2->setObjectName(QStringLiteral("ListView2"));
    auto* objects = new QVBoxLayout(dpObjetos);
    objects->setContentsMargins(0, 0, 0, 0);
    objects->setSpacing(2);
    objects->addWidget(objectsTitle);
    objects->addWidget(ListView2);

    // The pages: the work area and the SQL text; "Tabela Mestre" in the tab bar.
    SpTBXTabControl1 = new QTabWidget;
    SpTBXTabControl1->setObjectName(QStringLiteral("SpTBXTabControl1"));
    ScrollBox1 = new QScrollArea;
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    canvas = new TBuilderCanvas;
    canvas->setObjectName(QStringLiteral("pnlCanvas"));
    ScrollBox1->setWidget(canvas);
    // The canvas keeps the size fitChildren gives it rather than following the viewport, so scroll
    // bars appear once windows reach past the visible area.
    ScrollBox1->setWidgetResizable(false);
    SynMemo1 = new widgets::SqlTextEdit;
    SynMemo1->setObjectName(QStringLiteral("SynMemo1"));
    auto* construtor = new QWidget;
    construtor->setObjectName(QStringLiteral("tsConstrutor"));
    (new QVBoxLayout(construtor))->addWidget(ScrollBox1);
    construtor->layout()->setContentsMargins(0, 0, 0, 0);
    auto* sqlPage = new QWidget;
    sqlPage->setObjectName(QStringLiteral("tsSQL"));
    (new QVBoxLayout(sqlPage))->addWidget(SynMemo1);
    sqlPage->layout()->setContentsMargins(0, 0, 0, 0);
    SpTBXTabControl1->addTab(construtor, QStringLiteral("Construtor"));
    SpTBXTabControl1->addTab(sqlPage, QStringLiteral("SQL"));
    auto* corner = new QWidget;
    lblTabelaMestre = new QLabel(QStringLiteral("Tabela Mestre: "));
    lblTabelaMestre->setObjectName(QStringLiteral("lblTabelaMestre"));
    cbMainTable = new QComboBox;
    cbMainTable->setObjectName(QStringLiteral("cbMainTable"));
    // Editable, so currentTextChanged also fires on typed text, and the lambda below passes that
    // text to the state as the main table.
    cbMainTable->setEditable(true);
    cbMainTable->setMinimumContentsLength(18);
    cbMainTable->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(8, 2, 2, 2);
    cornerLayout->addWidget(lblTabelaMestre);
    cornerLayout->addWidget(cbMainTable);
    SpTBXTabControl1->setCornerWidget(corner, Qt::TopRightCorner);

    lblProblemas = new QLabel;
    lblProblemas->setObjectName(QStringLiteral("lblProblemas"));
    lblProblemas->setWordWrap(true);
    lblProblemas->setStyleSheet(QStringLiteral("color: #a00000; padding: 2px;"));
    // Stays hidden until changed() finds problems to list.
    lblProblemas->hide();

    // Creates navJuncoes and cxGrid1, so it has to run before they are placed in the layout below.
    buildJoinGrid();
    auto* joins = new QWidget;
    auto* joinsLayout = new QVBoxLayout(joins);
    joinsLayout->setContentsMargins(0, 0, 0, 0);
    joinsLayout->setSpacing(0);
    joinsLayout->addWidget(navJuncoes);
    joinsLayout->addWidget(cxGrid1);

    auto* top = new QWidget;
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(2);
    topLayout->addWidget(SpTBXTabControl1, 1);
    topLayout->addWidget(lblProblemas);
    auto* right = new QSplitter(Qt::Vertical);
    right->setObjectName(QStringLiteral("Splitter1"));
    right->addWidget(top);
    right->addWidget(joins);
    // The work area and SQL page get three parts of the height and the join grid one part.
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);
    auto* main = new QSplitter(Qt::Horizontal);
    main->addWidget(dpObjetos);
    main->addWidget(right);
    main->setStretchFactor(1, 1);
    main->setSizes({180, 720});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(SpTBXToolbar1);
    layout->addWidget(main, 1);

    // Lines are drawn with a 2-pixel pen in the Highlight colour. Any vertical line with distinct
    // ends is drawn as a curve bulging 40 pixels to the right, so it does not lie along the
    // window's edge.
    canvas->drawLines = [this](QPainter& p) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        for (const QLine& l : joinLines()) {
            if (l.dx() == 0 && l.dy() != 0) {
                // A table joined to itself: a loop out of its right edge.
                QPainterPath path(l.p1());
                path.cubicTo(l.p1() + QPoint(40, 0), l.p2() + QPoint(40, 0), l.p2());
                p.drawPath(path);
            } else {
                p.drawLine(l);
            }
            // Circles of radius 3 mark both ends of each line.
            p.drawEllipse(l.p1(), 3, 3);
            p.drawEllipse(l.p2(), 3, 3);
        }
    };

    connect(canvas, &TBuilderCanvas::tableDropped, this, &TfrmQueryBuilder::AddTableWindow);
    connect(SpTBXTabControl1, &QTabWidget::currentChanged, this, [this](int index) {
        // Index 1 is the "SQL" page, and its text is rebuilt each time it is shown.
        if (index == 1)
            BuildSelectText();
    });
    connect(cbMainTable, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // RefreshTableLists clears and refills this combo. Without the guard, the empty or first
        // name it passes through would replace the state's main table.
        if (m_loadingGrid)
            return;
        m_state.setMainTable(text);
        changed();
    });
    connect(SpTBXItem1, &QAction::triggered, this, &TfrmQueryBuilder::SpTBXItem1Click);

    // Runs after every widget exists, so the translation reaches all of them.
    widgets::TranslateForm(this, core::lang().LanguageFile);
    resize(960, 620);
    // Starts with an empty state: the SQL text is built and the problems label stays hidden,
    // because there are no tables yet.
    changed();
}

TfrmQueryBuilder::~TfrmQueryBuilder() {
    // The window's transaction ends before the attachment it was made on.
    pFIBTransaction1.reset();
}

void TfrmQueryBuilder::buildJoinGrid() {
    navJuncoes = new QToolBar;
    navJuncoes->setObjectName(QStringLiteral("navJuncoes"));
    navJuncoes->setIconSize(QSize(16, 16));
    navJuncoes->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Adds a toolbar action with a standard style icon, gives it an object name and connects its
    // trigger to the slot.
    const auto nav = [this](const char* name, QStyle::StandardPixmap icon, const char* text,
                            std::function<void()> slot) {
        QAction* a = navJuncoes->addAction(style()->standardIcon(icon), QString::fromUtf8(text));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, std::move(slot));
    };
    nav("navAppend", QStyle::SP_FileDialogNewFolder, "Adicionar", [this] { appendJoin(); });
    nav("navDelete", QStyle::SP_TrashIcon, "Excluir", [this] { deleteJoin(); });
    // "Editar": the condition of the current row takes the keyboard.
    nav("navEdit", QStyle::SP_FileDialogDetailedView, "Editar", [this] {
        // Null when there is no current row (-1) or the row has no condition cell, and then
        // nothing takes focus.
        if (QLineEdit* e = rowCondition(cxGrid1->currentRow()))
            e->setFocus();
    });
    nav("navPost", QStyle::SP_DialogApplyButton, "Gravar", [this] { postJoin(); });
    nav("navCancel", QStyle::SP_DialogCancelButton, "Cancelar", [this] { cancelJoin(); });

    cxGrid1 = new QTableWidget(0, ColumnCount);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setHorizontalHeaderLabels({QStringLiteral("Tipo de Junção"), QStringLiteral("De"),
                                        QStringLiteral("Para"), QStringLiteral("Junções")});
    cxGrid1->setProperty("qmColumnNames",
                         QStringList{QStringLiteral("colJoin"), QStringLiteral("colDe"),
                                     QStringLiteral("colPara"), QStringLiteral("colJuncoes")});
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->verticalHeader()->setDefaultSectionSize(26);
    // Only the condition column stretches, while the other three keep fixed widths.
    cxGrid1->horizontalHeader()->setSectionResizeMode(ColCondition, QHeaderView::Stretch);
    cxGrid1->setColumnWidth(ColJoin, 150);
    cxGrid1->setColumnWidth(ColFrom, 160);
    cxGrid1->setColumnWidth(ColTo, 160);
}

// Uses the node's database attachment after connecting it, or otherwise attaches on its own from
// the connection parameters. One transaction is started and kept for every later metadata read,
// including AddTableWindow's field lists. Errors propagate as fb::Error.
void TfrmQueryBuilder::setConnection(const core::TItemKind& record) {
    m_record = record;
    if (m_record.Database) {
        m_record.Database->connect();
        m_attachment = m_record.Database->attachment();
    } else {
        m_attachment = fb::Attachment::attach(m_record.connection().connectParams());
    }
    pFIBTransaction1 = std::make_unique<fb::Transaction>(m_attachment);
    pFIBTransaction1->start();
    const std::vector<BuilderObject> objects = readBuilderObjects(*pFIBTransaction1);
    ListView2->clear();
    QStringList names;
    for (const BuilderObject& o : objects) {
        // The icon depends on isView, and Qt::UserRole keeps the flag on the item.
        auto* item = new QListWidgetItem(widgets::icons::node(o.isView ? 3 : 2), o.name, ListView2);
        item->setData(Qt::UserRole, o.isView);
        names << o.name;
    }
    // The same names are passed to the SQL text editor.
    SynMemo1->setObjectNames(names);
}

std::vector<shell::WindowEntry> TfrmQueryBuilder::registrations() {
    shell::WindowEntry e;
    e.command = QStringLiteral("QueryBuilder");
    e.scope = shell::WindowScope::Tool;
    e.title = QStringLiteral("Construtor de Consultas");
    e.formSection = QStringLiteral("frmQueryBuilder");
    e.imageIndex = widgets::icons::QueryBuilderImage;
    // The window is built and connected under a busy cursor. On fb::Error the error is shown and
    // the unique_ptr deletes the half-made window, and nullptr goes back to the caller. On success
    // ownership passes to the caller through release().
    e.create = [](const shell::OpenRequest& request) -> QWidget* {
        auto window = std::make_unique<TfrmQueryBuilder>();
        try {
            widgets::BusyCursor busy;
            window->setConnection(*request.record);
        } catch (const fb::Error& err) {
            widgets::Ask::error(QApplication::activeWindow(), err.message());
            return nullptr;
        }
        return window.release();
    };
    return {e};
}

void TfrmQueryBuilder::setJoinDialogHandler(std::function<bool(TfrmJuncoes&)> handler) {
    // Replaces the one static handler, which affects every builder window.
    joinDialogHandler() = std::move(handler);
}

TFloatingWindow* TfrmQueryBuilder::tableWindow(const QString& table) const {
    // A QPointer that became null when its window was destroyed is skipped. The first window with
    // that table name is returned, or nullptr if none matches.
    for (const QPointer<TFloatingWindow>& w : m_windows)
        if (w && w->tableName() == table)
            return w;
    return nullptr;
}

QList<TFloatingWindow*> TfrmQueryBuilder::tableWindows() const {
    QList<TFloatingWindow*> list;
    for (const QPointer<TFloatingWindow>& w : m_windows)
        if (w)
            list << w.data();
    return list;
}

void TfrmQueryBuilder::AddTableWindow(const QString& table, const QPoint& pos) {
    // An empty name or a table that already has a window is ignored, so each table appears at most
    // once.
    if (table.isEmpty() || tableWindow(table))
        return;
    QStringList fields;
    try {
        // If the field list cannot be read, the error is shown and nothing is added to the state
        // or the canvas.
        fields = readFieldNames(*pFIBTransaction1, table);
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
        return;
    }
    // The state learns the table before RefreshTableLists runs, so the main-table and De/Para
    // combos list it.
    m_state.addTable(table, fields);
    auto* window = new TFloatingWindow(table, fields, canvas);
    window->move(pos);
    window->show();
    m_windows << window;
    connect(window, &TFloatingWindow::closeRequested, this, &TfrmQueryBuilder::RemoveTableWindow);
    // Each lambda captures the table name by value, so a tick reaches the state under the window's
    // own table.
    connect(window, &TFloatingWindow::fieldChecked, this, [this, table](int field, bool on) {
        m_state.setChecked(table, field, on);
        changed();
    });
    connect(window, &TFloatingWindow::allFieldsChecked, this, [this, table](bool on) {
        m_state.setAllChecked(table, on);
        changed();
    });
    // Moving or resizing a window grows the canvas and repaints the lines that end on it.
    connect(window, &TFloatingWindow::geometryChanged, this, [this] {
        canvas->fitChildren(ScrollBox1->viewport()->size());
        canvas->update();
    });
    connect(window, &TFloatingWindow::activated, this, &TfrmQueryBuilder::setActiveWindow);
    setActiveWindow(window);
    canvas->fitChildren(ScrollBox1->viewport()->size());
    RefreshTableLists();
    changed();
}

// Removing from the state comes first, and reloadJoinGrid then rebuilds every row from the state's
// joins. deleteLater is used because the request arrives through the window's own closeRequested
// signal.
void TfrmQueryBuilder::RemoveTableWindow(TFloatingWindow* window) {
    if (!window)
        return;
    m_state.removeTable(window->tableName());
    m_windows.removeAll(window);
    window->deleteLater();
    reloadJoinGrid();
    RefreshTableLists();
    changed();
}

void TfrmQueryBuilder::RefreshTableLists() {
    const QStringList names = m_state.tableNames();
    // Clearing and refilling the combos emits change signals. The flag makes the main-table lambda
    // and takeJoinRow ignore them, so the state's join rows are not touched here.
    m_loadingGrid = true;
    cbMainTable->clear();
    cbMainTable->addItems(names);
    cbMainTable->setCurrentText(m_state.mainTable());
    for (int row = 0; row < cxGrid1->rowCount(); ++row)
        for (int column : {int(ColFrom), int(ColTo)}) {
            QComboBox* c = rowCombo(row, column);
            const QString chosen = c->currentText();
            c->clear();
            c->addItems(names);
            // A previous choice that is still listed keeps its place. A removed table gives index
            // -1 and leaves the combo blank. Example: "ORDERS" gone makes indexOf return -1.
            c->setCurrentIndex(int(names.indexOf(chosen)));
        }
    m_loadingGrid = false;
}

// Builds the text from the state, shows it on the SQL page and returns it, which is what
// SpTBXItem1Click runs.
QString TfrmQueryBuilder::BuildSelectText() {
    const QString text = m_state.buildSelectText();
    SynMemo1->setText(text);
    return text;
}

// Null when the cell holds no combo.
QComboBox* TfrmQueryBuilder::rowCombo(int row, int column) const {
    return qobject_cast<QComboBox*>(cxGrid1->cellWidget(row, column));
}

QLineEdit* TfrmQueryBuilder::rowCondition(int row) const {
    QWidget* cell = cxGrid1->cellWidget(row, ColCondition);
    // The line edit sits inside a container next to the "…" button, so it is found as a child of
    // the cell widget.
    return cell ? cell->findChild<QLineEdit*>() : nullptr;
}

// Sets fresh editors into all four cells from the state's row, and QTableWidget deletes the
// widgets they replace. Names missing from the lists give index -1 and a blank combo.
void TfrmQueryBuilder::showJoinRow(int row) {
    const JoinRow& j = m_state.joins()[size_t(row)];
    const QStringList names = m_state.tableNames();
    m_loadingGrid = true;
    auto* kind = new QComboBox;
    kind->addItems(joinKinds());
    kind->setCurrentIndex(int(joinKinds().indexOf(j.join)));
    auto* from = new QComboBox;
    from->addItems(names);
    from->setCurrentIndex(int(names.indexOf(j.from)));
    auto* to = new QComboBox;
    to->addItems(names);
    to->setCurrentIndex(int(names.indexOf(j.to)));
    auto* cell = new QWidget;
    auto* cellLayout = new QHBoxLayout(cell);
    cellLayout->setContentsMargins(0, 0, 0, 0);
    cellLayout->setSpacing(0);
    auto* condition = new QLineEdit(j.condition);
    condition->setObjectName(QStringLiteral("edJuncoes"));
    auto* ellipsis = new QToolButton;
    ellipsis->setObjectName(QStringLiteral("btnJuncoes"));
    ellipsis->setText(QStringLiteral("…"));
    cellLayout->addWidget(condition, 1);
    cellLayout->addWidget(ellipsis);
    cxGrid1->setCellWidget(row, ColJoin, kind);
    cxGrid1->setCellWidget(row, ColFrom, from);
    cxGrid1->setCellWidget(row, ColTo, to);
    cxGrid1->setCellWidget(row, ColCondition, cell);
    m_loadingGrid = false;

    // The combos take effect at once; the condition when its editing ends ("Gravar").
    const auto take = [this, cell] {
        for (int r = 0; r < cxGrid1->rowCount(); ++r)
            if (cxGrid1->cellWidget(r, ColCondition) == cell) {
                cxGrid1->selectRow(r);
                takeJoinRow(r);
            }
    };
    for (QComboBox* c : {kind, from, to})
        connect(c, &QComboBox::currentIndexChanged, this, take);
    connect(condition, &QLineEdit::editingFinished, this, take);
    // Looks the row up the same way and opens the condition dialog for it.
    connect(ellipsis, &QToolButton::clicked, this, [this, cell] {
        for (int r = 0; r < cxGrid1->rowCount(); ++r)
            if (cxGrid1->cellWidget(r, ColCondition) == cell)
                EditJoinCondition(r);
    });
}

void TfrmQueryBuilder::takeJoinRow(int row) {
    // Ignores refills and any row outside the state's joins, such as -1 when nothing is current.
    if (m_loadingGrid || row < 0 || row >= int(m_state.joins().size()))
        return;
    JoinRow j;
    j.join = rowCombo(row, ColJoin)->currentText();
    j.from = rowCombo(row, ColFrom)->currentText();
    j.to = rowCombo(row, ColTo)->currentText();
    j.condition = rowCondition(row)->text();
    // An unchanged row does nothing, so a repeated editingFinished does not rebuild the text.
    if (j == m_state.joins()[size_t(row)])
        return;
    m_state.setJoin(row, j);
    changed();
}

void TfrmQueryBuilder::reloadJoinGrid() {
    // Dropping to zero rows first discards every old editor before each state join gets a new one.
    cxGrid1->setRowCount(0);
    cxGrid1->setRowCount(int(m_state.joins().size()));
    for (int row = 0; row < cxGrid1->rowCount(); ++row)
        showJoinRow(row);
}

void TfrmQueryBuilder::appendJoin() {
    // A new row joins the main table (or the last joined one) to the next table not joined yet.
    JoinRow j;
    // Example: main A, with joins A→B, and tables A, B, C give inFrom {A, B}, De B and Para C.
    // With every table already joined, Para stays empty, and with no joins De is the main table.
    j.join = joinKinds().first();
    QStringList inFrom{m_state.mainTable()};
    for (const JoinRow& r : m_state.joins())
        inFrom << r.to;
    j.from = m_state.joins().empty() ? m_state.mainTable() : m_state.joins().back().to;
    for (const QString& name : m_state.tableNames())
        if (!inFrom.contains(name)) {
            j.to = name;
            break;
        }
    // The state returns the new row's index. The grid grows by one row, which relies on its row
    // count matching the state's joins.
    const int row = m_state.appendJoin(j);
    cxGrid1->setRowCount(row + 1);
    showJoinRow(row);
    cxGrid1->selectRow(row);
    changed();
}

void TfrmQueryBuilder::deleteJoin() {
    const int row = cxGrid1->currentRow();
    if (row < 0 || row >= int(m_state.joins().size()))
        return;
    // The state and the grid drop the same row, so their indexes stay aligned.
    m_state.removeJoin(row);
    cxGrid1->removeRow(row);
    changed();
}

void TfrmQueryBuilder::postJoin() {
    // Takes the current row's editors into the state, and a missing current row (-1) is ignored by
    // takeJoinRow.
    takeJoinRow(cxGrid1->currentRow());
}

void TfrmQueryBuilder::cancelJoin() {
    const int row = cxGrid1->currentRow();
    if (row < 0 || row >= int(m_state.joins().size()))
        return;
    // Rebuilds the row's editors from the state, which drops edits that takeJoinRow has not taken
    // yet.
    showJoinRow(row);
}

void TfrmQueryBuilder::EditJoinCondition(int row) {
    if (row < 0 || row >= int(m_state.joins().size()))
        return;
    // The editors are taken first so the dialog sees the row's current De and Para. The row is
    // then copied, because the later takeJoinRow rewrites the state.
    takeJoinRow(row);
    const JoinRow j = m_state.joins()[size_t(row)];
    const auto fieldsOf = [this](const QString& table) {
        // A table missing from the state gives the dialog no fields for that side.
        const BuilderTable* t = m_state.table(table);
        return t ? t->fields : QStringList();
    };
    TfrmJuncoes dialog(this);
    // The Para side is named by toQualifier, which is what joinLines matches the condition
    // against.
    dialog.setTables(j.from, fieldsOf(j.from), m_state.toQualifier(row), fieldsOf(j.to));
    const bool ok = joinDialogHandler() ? joinDialogHandler()(dialog) : dialog.exec() == QDialog::Accepted;
    // Closing the dialog without "Ok" keeps the condition the row had.
    if (!ok)
        return;
    // The condition edit gets the dialog's condition, and takeJoinRow then stores it only if it
    // differs.
    rowCondition(row)->setText(dialog.condition());
    takeJoinRow(row);
}

void TfrmQueryBuilder::SpTBXItem1Click() {
    const QString text = BuildSelectText();
    const QStringList problems = m_state.problems();
    // With problems the text is not run, and a warning lists each problem on its own line.
    if (!problems.isEmpty()) {
        widgets::Ask::message(this,
                              langText("CannotRun", "O texto SQL não pode ser executado:") +
                                  QStringLiteral("\n\n") + problems.join(u'\n'),
                              langText("CannotRunCaption", "Construtor de Consultas"),
                              widgets::Ask::Icon::Warning);
        return;
    }
    // Without a window host nothing runs. Otherwise the SQL editor is asked to open with the text
    // and run it on this window's record.
    if (shell::WindowHost* host = shell::WindowHost::instance()) {
        shell::OpenRequest request;
        request.record = &m_record;
        request.text = text;
        request.run = true;
        host->open(QStringLiteral("SQLEditor"), request);
    }
}

QList<QLine> TfrmQueryBuilder::joinLines() const {
    QList<QLine> lines;
    for (int row = 0; row < int(m_state.joins().size()); ++row) {
        const JoinRow& j = m_state.joins()[size_t(row)];
        const TFloatingWindow* from = tableWindow(j.from);
        const TFloatingWindow* to = tableWindow(j.to);
        // A join draws nothing unless both of its tables have windows and both are shown.
        if (!from || !to || from->isHidden() || to->isHidden())
            continue;
        const QString toName = m_state.toQualifier(row);
        // Each side of a comparison belongs to the row's "Para" table (by its alias) or its "De" table.
        const auto windowOf = [&](const QString& qualifier) -> const TFloatingWindow* {
            // The Para qualifier is checked first, so on a self-join its alias picks the Para
            // side. Qualifiers naming neither side give null and no line.
            if (qualifier == toName)
                return to;
            return qualifier == j.from ? from : nullptr;
        };
        for (const FieldPair& pair : conditionFieldPairs(j.condition)) {
            const TFloatingWindow* a = windowOf(pair.leftTable);
            const TFloatingWindow* b = windowOf(pair.rightTable);
            if (!a || !b)
                continue;
            // On a self-join both names find the same window, so both ends sit on its right side.
            // Example: EMP joined to EMP as E2 on EMP.BOSS = E2.ID gives a vertical line that the
            // canvas draws as a loop.
            if (a == b) {
                lines << QLine(a->fieldAnchor(pair.leftField, true), b->fieldAnchor(pair.rightField, true));
                continue;
            }
            // Each end goes on the side facing the other window, with true meaning the right side.
            // If a's centre is left of b's or level with it, a's right side joins b's left side.
            const bool aLeftOfB = a->geometry().center().x() <= b->geometry().center().x();
            lines << QLine(a->fieldAnchor(pair.leftField, aLeftOfB),
                           b->fieldAnchor(pair.rightField, !aLeftOfB));
        }
    }
    return lines;
}

void TfrmQueryBuilder::changed() {
    BuildSelectText();
    // An empty builder shows no problems, and the problems are checked only once a table exists.
    const QStringList problems = m_state.tables().empty() ? QStringList() : m_state.problems();
    lblProblemas->setText(problems.join(u'\n'));
    lblProblemas->setVisible(!problems.isEmpty());
    // Repaints the canvas so the join lines follow the new state.
    canvas->update();
}

void TfrmQueryBuilder::setActiveWindow(TFloatingWindow* window) {
    // Marks only the given window active, and a null window leaves every window inactive.
    for (TFloatingWindow* w : tableWindows())
        w->setActive(w == window);
}

void TfrmQueryBuilder::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the canvas at least as large as the viewport after the window resizes.
    canvas->fitChildren(ScrollBox1->viewport()->size());
}

} // namespace qm::querybuilder
