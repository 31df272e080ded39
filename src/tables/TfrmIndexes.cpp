/*
 * Edits a database's indexes in a grid backed by IndexList. A named index is added by reading it
 * through IndexReader, which switches to one catalogue read when several are added in a row. New
 * blank rows come from the navigator. The tabs show the current row's expression, its DDL, and the
 * DDL of all rows. Compilar runs the list's script and then marks it saved. Deleting a saved index
 * drops it at once. The transaction and the prepared reader are created lazily through
 * windowTransaction and readIndex.
 */
#include "tables/TfrmIndexes.h"

#include "core/Language.h"
#include "core/WindowCaptions.h"
#include "ddl/TfrmExecuteScript.h"
#include "fb/Error.h"
#include "shell/WindowHost.h"
#include "tables/TableMetadata.h"
#include "tables/TfrmComboDelegate.h"
#include "tables/TfrmNavigatorBar.h"
#include "tables/TfrmTableFields.h"
#include "tables/TfrmWindowTransaction.h"
#include "widgets/Ask.h"
#include "widgets/BusyCursor.h"
#include "widgets/SqlTextEdit.h"
#include "widgets/TranslateForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::tables {

namespace {

const QString Section = QStringLiteral("frmIndexes");
// Follows the order in which buildUi adds the tabs.
enum Tab { TabIndices, TabExpressao, TabDDL, TabTodas };

QString text(const char* key, const QString& portuguese) {
    return core::lang().text(Section, QString::fromLatin1(key), portuguese);
}

// The "Campos Relacionados" cell while edited: its text, read-only, and the ellipsis button that opens
// the field picker.
class FieldsDelegate : public QStyledItemDelegate {
public:
    FieldsDelegate(std::function<void()> pick, QObject* parent)
        : QStyledItemDelegate(parent), m_pick(std::move(pick)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* editor = new QWidget(parent);
        editor->setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(editor);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* fields = new QLineEdit;
        fields->setReadOnly(true);
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("btnCampos"));
        button->setText(QStringLiteral("..."));
        layout->addWidget(fields, 1);
        layout->addWidget(button);
        // Keyboard focus on the editor goes to the button, since the line edit beside it is
        // read-only.
        editor->setFocusProxy(button);
        // The picker runs once the click is over, so the editor may go meanwhile.
        connect(button, &QToolButton::clicked, editor, [pick = m_pick] { QTimer::singleShot(0, pick); });
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        editor->findChild<QLineEdit*>()->setText(index.data().toString());
    }
    // Left empty because the cell changes only through the field picker, which sets the fields on
    // the list directly.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

private:
    std::function<void()> m_pick;
};

// The row numbers. A header sizes itself from the texts of up to two hundred of its sections, and does
// so again after every row added; the widest number is one with as many digits as the last, so the
// last alone is measured, once per number of digits.
class RowNumberHeader : public QHeaderView {
public:
    explicit RowNumberHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    QSize sizeHint() const override {
        const int rows = count();
        // For example, 9 rows have one digit. The 10th row makes two digits, so section 9 ("10")
        // is measured once, and rows up to 99 reuse that size.
        const int digits = rows > 0 ? int(QString::number(rows).size()) : 0;
        if (digits != m_digits || !m_hint.isValid()) {
            m_digits = digits;
            m_hint = rows > 0 ? sectionSizeFromContents(rows - 1) : QHeaderView::sizeHint();
        }
        return m_hint;
    }

protected:
    bool event(QEvent* event) override {
        // Both the font and the style change how a section is measured, so the cached size is
        // dropped and measured again.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_hint = QSize();
        return QHeaderView::event(event);
    }

private:
    // Mutable because sizeHint is const but fills the cache.
    mutable int m_digits = -1;
    mutable QSize m_hint;
};

} // namespace

TfrmIndexes::TfrmIndexes(const core::TItemKind& record, QWidget* parent)
    : QWidget(parent), m_record(record), m_list(new IndexList(this)) {
    setObjectName(Section);
    setWindowTitle(QStringLiteral("Índices:"));
    buildUi();
    widgets::TranslateForm(this, core::lang().LanguageFile);
    connect(m_list, &IndexList::refused, this, &TfrmIndexes::refused);
    // Compilar stays enabled only while the list has changes that are not yet compiled.
    connect(m_list, &IndexList::pendingChanged, this,
            [this] { spCompilar->setEnabled(m_list->hasPendingChanges()); });
}

TfrmIndexes::~TfrmIndexes() {
    // The prepared statements go before their transaction.
    m_reader.reset();
}

void TfrmIndexes::buildUi() {
    resize(860, 420);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("tbIndices"));
    spCompilar = new QToolButton;
    spCompilar->setObjectName(QStringLiteral("spCompilar"));
    spCompilar->setText(QStringLiteral("Compilar"));
    spCompilar->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    spCompilar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    spCompilar->setEnabled(false);
    connect(spCompilar, &QToolButton::clicked, this, &TfrmIndexes::SaveIndexes);
    bar->addWidget(spCompilar);
    layout->addWidget(bar);

    pgcIndices = new QTabWidget;
    pgcIndices->setObjectName(QStringLiteral("pgcIndices"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsIndices"));
    auto* pageLayout = new QVBoxLayout(page);
    grdIndices = new QTableView;
    grdIndices->setObjectName(QStringLiteral("grdIndices"));
    grdIndices->setModel(m_list);
    grdIndices->setProperty("qmColumnNames",
                            QStringList{"grdIndices_INDEX_NAME", "grdIndices_TABLE_NAME",
                                        "grdIndices_UNIQUE_FLAG", "grdIndices_INDEX_INACTIVE",
                                        "grdIndices_DESCENDING", "grdIndices_STATISTICS",
                                        "grdIndices_RELATION_FIELDS"});
    grdIndices->setSelectionMode(QAbstractItemView::SingleSelection);
    grdIndices->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grdIndices->setVerticalHeader(new RowNumberHeader(grdIndices));
    // The row height is the font height plus 10 pixels.
    grdIndices->verticalHeader()->setDefaultSectionSize(grdIndices->fontMetrics().height() + 10);
    // Starts with no tables. currentRowChanged fills it the first time a valid row becomes
    // current.
    m_tables = new TfrmComboDelegate({}, grdIndices);
    grdIndices->setItemDelegateForColumn(IndexList::Table, m_tables);
    grdIndices->setItemDelegateForColumn(IndexList::Fields,
                                         new FieldsDelegate([this] { openFieldPicker(); }, grdIndices));
    // Fixed starting widths: sizing to the contents would read every row at each one added.
    QHeaderView* header = grdIndices->horizontalHeader();
    // Widths are counted in letters 'M'. If 'M' is 10 px, for example, the Name column starts at
    // 180 px.
    const int letter = grdIndices->fontMetrics().horizontalAdvance(u'M');
    const std::pair<int, int> widths[] = {{IndexList::Name, 18},      {IndexList::Table, 16},
                                          {IndexList::Unique, 6},     {IndexList::Active, 6},
                                          {IndexList::Descending, 9}, {IndexList::Statistics, 9}};
    for (auto [column, letters] : widths)
        header->resizeSection(column, letters * letter);
    header->setSectionResizeMode(IndexList::Fields, QHeaderView::Stretch);
    navigator = new TfrmNavigatorBar(grdIndices, 0x1FF, page);
    connect(navigator, &TfrmNavigatorBar::insertRequested, this, &TfrmIndexes::NewIndexRow);
    connect(navigator, &TfrmNavigatorBar::deleteRequested, this, &TfrmIndexes::DeleteIndexRow);
    pageLayout->addWidget(grdIndices);
    pageLayout->addWidget(navigator);
    pgcIndices->addTab(page, QStringLiteral("Índices"));
    // Only the expression page can be edited. Both DDL pages are generated and read-only.
    pgcIndices->addTab(textPage("tsExpressao", synExpressao, "synExpressao", false),
                       QStringLiteral("Expressão"));
    pgcIndices->addTab(textPage("tsDDL", synDDLUnica, "synDDLUnica", true), QStringLiteral("DDL"));
    pgcIndices->addTab(textPage("tsTodasDDL", SynMemo1, "SynMemo1", true), QStringLiteral("Todas as DDL"));
    layout->addWidget(pgcIndices);

    connect(pgcIndices, &QTabWidget::currentChanged, this, &TfrmIndexes::tabChanged);
    connect(grdIndices->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmIndexes::currentRowChanged);
    connect(synExpressao, &QsciScintilla::textChanged, this, [this] {
        // The flag is set while currentRowChanged loads a row's expression, so that load is not
        // written back as an edit.
        if (!m_showingExpression)
            m_list->setExpression(currentRow(), synExpressao->text());
    });
}

QWidget* TfrmIndexes::textPage(const char* pageName, widgets::SqlTextEdit*& edit, const char* editName,
                               bool readOnly) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(pageName));
    edit = new widgets::SqlTextEdit;
    edit->setObjectName(QString::fromLatin1(editName));
    edit->setReadOnly(readOnly);
    (new QVBoxLayout(page))->addWidget(edit);
    return page;
}

// Returns null when no transaction can be had, and every caller then stops.
fb::Transaction* TfrmIndexes::transaction() {
    return windowTransaction(m_transaction, m_record, this);
}

int TfrmIndexes::currentRow() const {
    // -1 when the grid has no current index.
    return grdIndices->currentIndex().row();
}

// Ignores a negative row and selects the row's Name cell.
void TfrmIndexes::selectRow(int row) {
    if (row >= 0)
        grdIndices->setCurrentIndex(m_list->index(row, IndexList::Name));
}

void TfrmIndexes::AddIndex(const QString& name) {
    // An index already in the list is only selected, not read again.
    if (const int listed = m_list->find(name); listed >= 0) {
        selectRow(listed);
        return;
    }
    fb::Transaction* tr = transaction();
    if (!tr)
        return;
    std::optional<IndexRow> row;
    try {
        widgets::BusyCursor busy;
        row = readIndex(*tr, name);
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
        return;
    }
    // A successful read that finds nothing means the name does not exist in the database.
    if (!row) {
        widgets::Ask::error(
            this, text("MsgNotFound", QStringLiteral("O índice %1 não existe no banco de dados.")).arg(name));
        return;
    }
    selectRow(m_list->add(*row));
}

std::optional<IndexRow> TfrmIndexes::readIndex(fb::Transaction& transaction, const QString& name) {
    // Created once, on the first transaction passed in, and reused after that.
    if (!m_reader)
        m_reader = std::make_unique<IndexReader>(transaction);
    // Indexes added one after another, with no return to the event loop between them (many opened at
    // once), are looked up in one reading of every index, made at the second of them. An index added
    // alone is read by itself, and so is anything added once the event loop has run again.
    if (m_burst++ == 0)
        QTimer::singleShot(0, this, [this] {
            m_burst = 0;
            m_catalogue.reset();
        });
    if (m_burst == 2)
        m_catalogue = m_reader->readAll();
    if (m_catalogue) {
        if (const auto it = m_catalogue->constFind(name); it != m_catalogue->constEnd())
            return *it;
    }
    return m_reader->read(name);
}

void TfrmIndexes::NewIndexRow() {
    // Commits any edit in progress before the new row is added.
    navigator->post();
    const int row = m_list->addNew();
    selectRow(row);
    // Brings the grid's tab forward so the new row can be seen.
    pgcIndices->setCurrentIndex(TabIndices);
}

void TfrmIndexes::currentRowChanged() {
    const int row = currentRow();
    m_showingExpression = true;
    const bool valid = row >= 0 && row < m_list->size();
    // The editor is made writable before the text is loaded, then made read-only when there is no
    // valid row or the row backs a key.
    synExpressao->setReadOnly(false);
    synExpressao->setText(valid ? m_list->at(row).index.expression : QString());
    synExpressao->setReadOnly(!valid || m_list->at(row).backsKey());
    m_showingExpression = false;
    // The table list is read when a row first needs it.
    if (valid && !m_tablesRead) {
        if (fb::Transaction* tr = transaction()) {
            m_tablesRead = true;
            try {
                m_tables->setItems(TableMetadata(*tr, {}).FillTableNames());
            } catch (const fb::Error& e) {
                widgets::Ask::error(this, e.message());
            }
        }
    }
}

void TfrmIndexes::tabChanged(int index) {
    // The DDL is generated when its tab is selected and is not refreshed while that tab stays
    // open.
    if (index == TabDDL)
        GenerateIndexDDL();
    else if (index == TabTodas)
        GenerateAllIndexesDDL();
}

void TfrmIndexes::GenerateIndexDDL() {
    const int row = currentRow();
    synDDLUnica->setReadOnly(false);
    synDDLUnica->setText(row >= 0 ? createIndexText(m_list->at(row).index) : QString());
    synDDLUnica->setReadOnly(true);
}

void TfrmIndexes::GenerateAllIndexesDDL() {
    QStringList lines;
    for (int row = 0; row < m_list->size(); ++row)
        lines << createIndexText(m_list->at(row).index) << QString();
    SynMemo1->setReadOnly(false);
    SynMemo1->setText(lines.join(QStringLiteral("\r\n")));
    SynMemo1->setReadOnly(true);
}

void TfrmIndexes::refused(const QString& message) {
    widgets::Ask::message(this, message, windowTitle(), widgets::Ask::Icon::Warning);
}

void TfrmIndexes::SaveIndexes() {
    // Commits any open cell edit so that it is part of the script.
    navigator->post();
    if (!ddl::RunDDL(m_record.connection(), m_list->script(),
                     text("CompileCaption", QStringLiteral("Script de Índices")), true))
        return;
    // The cached catalogue may now be out of date, so it is dropped.
    m_catalogue.reset();
    m_list->markSaved();
    shell::WindowHost::notifyCategoryChanged(core::kind::Indices, m_record.databaseId());
}

void TfrmIndexes::DeleteIndexRow() {
    // Cancels the open cell edit instead of saving it, since the row may be deleted.
    navigator->cancel();
    const int row = currentRow();
    if (row < 0)
        return;
    const IndexRow& r = m_list->at(row);
    // A row not yet in the database is only removed from the list.
    if (r.isNew()) {
        m_list->remove(row);
        return;
    }
    if (const QString refusal = keyIndexRefusal(r); !refusal.isEmpty()) {
        refused(refusal);
        return;
    }
    // The drop uses the index's name in the database, which may differ from a name edited in the
    // grid, and it runs at once instead of waiting for Compilar.
    if (!ddl::RunDDL(m_record.connection(), dropIndexStatement(r.originalName()),
                     text("DropCaption", QStringLiteral("Apagando índice")) + u' ' + r.index.name, true))
        return;
    m_catalogue.reset();
    m_list->remove(row);
    shell::WindowHost::notifyCategoryChanged(core::kind::Indices, m_record.databaseId());
}

void TfrmIndexes::openFieldPicker() {
    const int row = currentRow();
    if (row < 0)
        return;
    const IndexRow& r = m_list->at(row);
    if (const QString refusal = keyIndexRefusal(r); !refusal.isEmpty()) {
        refused(refusal);
        return;
    }
    if (r.index.table.isEmpty()) {
        widgets::Ask::message(this, text("MsgNoTable", QStringLiteral("Escolha antes a tabela do índice.")),
                              windowTitle(), widgets::Ask::Icon::Warning);
        return;
    }
    fb::Transaction* tr = transaction();
    if (!tr)
        return;
    QStringList fields;
    try {
        fields = TableMetadata(*tr, r.index.table).fieldNames(r.index.table);
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
        return;
    }
    // Current fields are offered as chosen only when the index has no expression.
    const QStringList inUse = r.index.expression.trimmed().isEmpty() ? r.index.fields : QStringList();
    TfrmTableFields picker(r.index.table, fields, inUse, this);
    if (picker.exec() == QDialog::Accepted)
        m_list->setFields(row, picker.chosen());
}

void TfrmIndexes::closeEvent(QCloseEvent* event) {
    // Commits an open cell edit first, so that it counts as a pending change.
    navigator->post();
    if (m_list->hasPendingChanges() &&
        !widgets::Ask::question(
            this,
            text("MsgDiscard", QStringLiteral("Há alterações nos índices que não foram "
                                              "compiladas. Deseja descartá-las e fechar a "
                                              "janela?")),
            windowTitle())) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Builds two entries. "Open:" adds the record's named index to the window. "New:" copies it, needs
// only a record, has its own caption, and starts a new blank row.
std::vector<shell::WindowEntry> TfrmIndexes::registrations() {
    shell::WindowEntry open;
    open.command = QStringLiteral("Open:") + core::kind::Indices;
    open.scope = shell::WindowScope::Database;
    open.title = QStringLiteral("Índices");
    open.formSection = Section;
    open.needs = shell::WindowEntry::Needs::Object;
    open.create = [](const shell::OpenRequest& request) { return new TfrmIndexes(*request.record); };
    open.present = [](QWidget* window, const shell::OpenRequest& request) {
        static_cast<TfrmIndexes*>(window)->AddIndex(request.record->ObjectName);
    };
    shell::WindowEntry create = open;
    create.command = QStringLiteral("New:") + core::kind::Indices;
    create.needs = shell::WindowEntry::Needs::Record;
    create.ownCaption = [](const core::TItemKind& r) { return core::newIndexesCaption(r); };
    create.present = [](QWidget* window, const shell::OpenRequest&) {
        static_cast<TfrmIndexes*>(window)->NewIndexRow();
    };
    return {open, create};
}

} // namespace qm::tables
