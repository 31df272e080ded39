/*
 * Shows one table of a database in four tabs (fields, keys, data and generated DDL) and turns the
 * user's edits on the first two into DDL run through the script runner. Every read goes through a
 * TableMetadata bound to the window's single transaction, which FormShow starts on first show; the
 * data grid's dataset shares that transaction, so committing data, reordering fields and closing
 * all end and restart it. Tab changes reload the page shown, but only after m_shown is set, and
 * first drop any unsaved new-key row. A new key lives as one extra editable grid row whose cells
 * are rebuilt into m_pending on every edit and run by the "Compilar" button.
 */
#include "tables/TfrmBaseTableWnd.h"

#include "core/GridDataset.h"
#include "core/GridSettings.h"
#include "core/Language.h"
#include "core/WindowCaptions.h"
#include "ddl/TfrmExecuteScript.h"
#include "fb/Error.h"
#include "shell/WindowRegistry.h"
#include "tables/TfrmCampoTabela.h"
#include "tables/TfrmFieldsPosition.h"
#include "widgets/Ask.h"
#include "widgets/BusyCursor.h"
#include "widgets/DataGrid.h"
#include "widgets/SqlTextEdit.h"
#include "widgets/TranslateForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qm::tables {

namespace {

// Serves both as the window's object name and as the language section its translated texts are
// looked up in.
const QString Section = QStringLiteral("frmBaseTableWnd");
// The referential rules offered, in this order, by the update and delete drop-downs of a new
// foreign key; the first entry is what a fresh row shows.
const QStringList Rules = {QStringLiteral("NO ACTION"), QStringLiteral("CASCADE"), QStringLiteral("SET NULL"),
                           QStringLiteral("SET DEFAULT")};

// Key grid columns; foreign keys also show the referenced table and fields and the rules.
enum KeyColumn { KName, KField, KReferTable, KReferField, KOnUpdate, KOnDelete, KIndex };

// The grid settings and messages of the main window (the filter row and its hint).
QTableWidgetItem* readOnlyItem(const QString& text) {
    // Display-only cell: the editable flag is removed so a double click opens the field editor
    // instead of an inline editor.
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// Check-box cell that can be selected but not toggled, since the ItemIsUserCheckable flag is not
// set.
QTableWidgetItem* checkItem(bool checked) {
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// A drop-down placed in the cell wins over the item beneath it, so new-key rows read the chosen
// entry; a cell with neither gives an empty string.
QString cellText(QTableWidget* grid, int row, int column) {
    if (auto* combo = qobject_cast<QComboBox*>(grid->cellWidget(row, column)))
        return combo->currentText().trimmed();
    QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().trimmed() : QString();
}

} // namespace

// Builds the caption from the translated "Tabela" title and the selected object.
QString TfrmBaseTableWnd::captionFor(const TItemKind& selected) {
    return core::objectWindowCaption(core::windowTitle(QStringLiteral("Tabela"), Section), selected);
}

// The table name is kept trimmed because every metadata read and DDL statement uses it.
TfrmBaseTableWnd::TfrmBaseTableWnd(const TItemKind& selected, QWidget* parent)
    : QWidget(parent), m_selected(selected), m_table(selected.ObjectName.trimmed()),
      m_dataset(std::make_unique<core::GridDataset>()) {
    setObjectName(Section);
    setWindowTitle(QStringLiteral("Tabela"));
    buildUi();
    widgets::TranslateForm(this, core::lang().LanguageFile);
    // Portuguese keeps the grid's own record-count word; other languages take theirs from the
    // DEFAULTSTRINGS section, and an empty result leaves the grid unchanged.
    if (!core::lang().isPortuguese())
        m_countWord = core::lang().text(QStringLiteral("DEFAULTSTRINGS"), QStringLiteral("countrec"), {});
    if (!m_countWord.isEmpty())
        cxGrid2->setRecordCountWord(m_countWord);
    // Setting the index before the window is shown emits nothing that loads, because the
    // tab-change handler waits for m_shown.
    TabControl->setCurrentIndex(0);
}

TfrmBaseTableWnd::~TfrmBaseTableWnd() {
    // The grid outlives the members (it is a child widget): unbind it first.
    cxGrid2->setDataset(nullptr);
    m_dataset->close();
    // An open transaction is rolled back, so data not committed through the toolbar or the close
    // prompt is discarded; errors here are swallowed because a destructor cannot report them.
    if (m_transaction && m_transaction->isActive()) {
        try {
            m_transaction->rollback();
        } catch (const fb::Error&) {
        }
    }
}

void TfrmBaseTableWnd::buildUi() {
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("tbTabela"));
    spCompile = new QToolButton;
    spCompile->setObjectName(QStringLiteral("spCompile"));
    spCompile->setText(QStringLiteral("Compilar"));
    spCompile->setToolTip(QStringLiteral("Compilar"));
    spCompile->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    // Stays disabled until rebuildPending has a new-key statement to run.
    spCompile->setEnabled(false);
    connect(spCompile, &QToolButton::clicked, this, &TfrmBaseTableWnd::spCompileClick);
    bar->addWidget(spCompile);
    layout->addWidget(bar);

    TabControl = new QTabWidget;
    TabControl->setObjectName(QStringLiteral("TabControl"));
    TabControl->addTab(buildFieldsTab(), QStringLiteral("Campos"));
    TabControl->addTab(buildKeysTab(), QStringLiteral("Restrições"));
    TabControl->addTab(buildDataTab(), QStringLiteral("Dados"));
    auto* ddlPage = new QWidget;
    ddlPage->setObjectName(QStringLiteral("tsDDL"));
    auto* ddlLayout = new QVBoxLayout(ddlPage);
    synDDL = new widgets::SqlTextEdit;
    synDDL->setObjectName(QStringLiteral("synDDL"));
    synDDL->setReadOnly(true);
    ddlLayout->addWidget(synDDL);
    TabControl->addTab(ddlPage, QStringLiteral("DDL"));
    layout->addWidget(TabControl);
    // Tab changes before the first show (building, translation, the constructor's setCurrentIndex)
    // are ignored, so nothing is read before FormShow opens the transaction.
    connect(TabControl, &QTabWidget::currentChanged, this, [this] {
        if (m_shown)
            TabControlActiveTabChange();
    });
}

QWidget* TfrmBaseTableWnd::buildFieldsTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsCampos"));
    auto* layout = new QVBoxLayout(page);
    // Twelve columns, filled by LoadFieldList in the header order below.
    grdCampos = new QTableWidget(0, 12);
    grdCampos->setObjectName(QStringLiteral("grdCampos"));
    const QStringList headers = {"#",
                                 "CE",
                                 "CP",
                                 "Nome do Campo",
                                 "Domínio",
                                 "Tipo do Campo",
                                 "Não Nulo",
                                 "Tamanho do Campo",
                                 "Precisão",
                                 "Escala",
                                 "Computado Por",
                                 "Identidade"};
    grdCampos->setHorizontalHeaderLabels(headers);
    // One name per column, in header order.
    grdCampos->setProperty("qmColumnNames",
                           QStringList{"grdCampos_POSICAO", "grdCampos_CE", "grdCampos_CP", "grdCampos_Nome",
                                       "grdCampos_Dominio", "grdCampos_Tipo", "grdCampos_NaoNulo",
                                       "grdCampos_Tamanho", "grdCampos_Precisao", "grdCampos_Escala",
                                       "grdCampos_Computado", "grdCampos_Identidade"});
    grdCampos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCampos->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCampos->setSelectionMode(QAbstractItemView::SingleSelection);
    grdCampos->verticalHeader()->hide();
    grdCampos->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(grdCampos);

    SpTBXPopupMenu1 = new QMenu(this);
    SpTBXPopupMenu1->setObjectName(QStringLiteral("SpTBXPopupMenu1"));
    // Each action is also added to the window itself, so its shortcut works while the window has
    // focus and not only while the menu is open.
    const auto item = [this](const char* name, const QString& text, void (TfrmBaseTableWnd::*slot)()) {
        QAction* a = SpTBXPopupMenu1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
    };
    item("SpTBXItem1", QStringLiteral("Novo campo"), &TfrmBaseTableWnd::newField);
    item("SpTBXItem3", QStringLiteral("Editar Campo"), &TfrmBaseTableWnd::editField);
    item("SpTBXItem5", QStringLiteral("Deletar Campo"), &TfrmBaseTableWnd::deleteField);
    SpTBXPopupMenu1->addSeparator();
    item("SpTBXItem2", QStringLiteral("Copiar Lista de Campos"), &TfrmBaseTableWnd::copyFieldList);
    item("SpTBXItem4", QStringLiteral("Reordenar Campos"), &TfrmBaseTableWnd::reorderFields);
    connect(SpTBXPopupMenu1, &QMenu::aboutToShow, this, &TfrmBaseTableWnd::updateFieldMenu);
    connect(grdCampos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { SpTBXPopupMenu1->popup(grdCampos->viewport()->mapToGlobal(at)); });
    connect(grdCampos, &QTableWidget::cellDoubleClicked, this, [this] { editField(); });
    return page;
}

QTableWidget* TfrmBaseTableWnd::keyGrid(const char* name, bool foreign) {
    // Foreign keys use all seven KeyColumn columns; primary and unique keys use three, with the
    // index name in column 2 rather than KIndex.
    auto* grid = new QTableWidget(0, foreign ? 7 : 3);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(foreign ? QStringList{"Nome da Restrição", "Campo", "Tabela Est.",
                                                          "Campo Est.", "Regra ao Atualizar",
                                                          "Regra ao Deletar", "Nome do Índice"}
                                            : QStringList{"Nome da Restrição", "Campo", "Nome do Índice"});
    grid->setProperty("qmColumnNames",
                      foreign ? QStringList{"keys_Nome", "keys_Campo", "keys_TabelaEst", "keys_CampoEst",
                                            "keys_RegraAtualizar", "keys_RegraDeletar", "keys_Indice"}
                              : QStringList{"keys_Nome", "keys_Campo", "keys_Indice"});
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Any edit of a cell, such as renaming a new key, rebuilds the pending statement;
    // rebuildPending returns at once when no new key is pending.
    connect(grid, &QTableWidget::itemChanged, this, [this] { rebuildPending(); });
    return grid;
}

QMenu* TfrmBaseTableWnd::keyMenu(QTableWidget* grid, const char* name, const QString& newText,
                                 const QString& dropText) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    QAction* add = menu->addAction(newText, this, &TfrmBaseTableWnd::newKey);
    add->setObjectName(QString::fromLatin1(name) + QStringLiteral("_new"));
    QAction* drop = menu->addAction(dropText, this, &TfrmBaseTableWnd::dropSelectedKey);
    drop->setObjectName(QString::fromLatin1(name) + QStringLiteral("_drop"));
    // Enabling is decided each time the menu opens, from the grid's current row count.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateKeyMenu(menu); });
    connect(grid, &QWidget::customContextMenuRequested, this,
            [grid, menu](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
    return menu;
}

QWidget* TfrmBaseTableWnd::buildKeysTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsRestricoes"));
    auto* layout = new QVBoxLayout(page);
    pgcRestricoes = new QTabWidget;
    pgcRestricoes->setObjectName(QStringLiteral("pgcRestricoes"));
    grdChavePr = keyGrid("grdChavePr", false);
    grdChaveEst = keyGrid("grdChaveEst", true);
    grdChavesUnicas = keyGrid("grdChavesUnicas", false);
    pgcRestricoes->addTab(grdChavePr, QStringLiteral("Chaves Primárias"));
    pgcRestricoes->addTab(grdChaveEst, QStringLiteral("Chaves Estrangeiras"));
    pgcRestricoes->addTab(grdChavesUnicas, QStringLiteral("Chaves Únicas"));
    spppChavePr = keyMenu(grdChavePr, "spppChavePr", QStringLiteral("Nova Chave Primária"),
                          QStringLiteral("Deletar Chave Primária"));
    sppChaveEst = keyMenu(grdChaveEst, "sppChaveEst", QStringLiteral("Nova Chave Estrangeira"),
                          QStringLiteral("Deletar Chave Estrangeira"));
    spChavesUnicas = keyMenu(grdChavesUnicas, "spChavesUnicas", QStringLiteral("Nova Chave Única"),
                             QStringLiteral("Deletar Chave Única"));
    layout->addWidget(pgcRestricoes);
    // Changing the key type drops a pending new key of the previous type and loads the keys of the
    // type now shown.
    connect(pgcRestricoes, &QTabWidget::currentChanged, this, [this] {
        if (!m_shown)
            return;
        cancelNewKey();
        LoadConstraintList(activeKeyType());
    });
    return page;
}

QWidget* TfrmBaseTableWnd::buildDataTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsDados"));
    auto* layout = new QVBoxLayout(page);
    cxGrid2 = new widgets::DataGrid;
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    // The dataset is owned by the window, and the destructor unbinds it before the window's
    // members go away.
    cxGrid2->setDataset(m_dataset.get());
    QToolBar* bar = cxGrid2->toolBar();
    // Commit and rollback are placed ahead of the grid's own actions; when the bar is empty
    // insertAction gets null and appends them.
    QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
    auto* commit =
        new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Gravar"), bar);
    commit->setObjectName(QStringLiteral("btnCommit"));
    commit->setToolTip(QStringLiteral("Gravar transação"));
    auto* rollback =
        new QAction(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancelar"), bar);
    rollback->setObjectName(QStringLiteral("btnRollback"));
    rollback->setToolTip(QStringLiteral("Cancelar transação"));
    bar->insertAction(first, commit);
    bar->insertAction(first, rollback);
    connect(commit, &QAction::triggered, this, &TfrmBaseTableWnd::commitData);
    connect(rollback, &QAction::triggered, this, &TfrmBaseTableWnd::rollbackData);
    layout->addWidget(cxGrid2);
    // A change counts as unsaved only once the dataset is back in browsing and has written a row,
    // so filling the grid while fetching sets nothing.
    const auto changed = [this] {
        if (m_dataset->state() == core::GridDataset::State::Browse && !m_dataset->lastWrite().sql.isEmpty())
            m_dataChanged = true;
    };
    connect(m_dataset.get(), &QAbstractItemModel::dataChanged, this, changed);
    connect(m_dataset.get(), &QAbstractItemModel::rowsRemoved, this, changed);
    return page;
}

void TfrmBaseTableWnd::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first show only: later shows (restoring a minimized window, for example) do not
    // reconnect.
    if (!m_shown)
        FormShow();
}

void TfrmBaseTableWnd::FormShow() {
    // Set before anything else so that tab changes from now on reload their page, even when the
    // steps below fail.
    m_shown = true;
    if (!m_selected.Database)
        return;
    const bool ok = guarded([this] {
        // Connects, starts the window's transaction, binds the dataset to it and caches what the
        // field and key pages need: the user table names (also handed to the DDL editor) and the
        // fields of the primary and foreign keys that mark the "CP" and "CE" columns.
        m_selected.Database->connect();
        m_transaction = std::make_unique<fb::Transaction>(m_selected.Database->attachment());
        m_transaction->start();
        m_dataset->setTransaction(m_transaction.get());
        TableMetadata meta = metadata();
        m_tableNames = meta.FillTableNames();
        synDDL->setObjectNames(m_tableNames);
        m_primaryKeyFields = meta.GetKeyFieldList(PrimaryKey);
        m_foreignKeyFields = meta.GetKeyFieldList(ForeignKey);
    });
    // The field list is read only when every step above succeeded, since it needs the transaction
    // and the cached key fields.
    if (ok)
        LoadFieldList();
}

// Runs a read under a busy cursor; an fb::Error is shown in a message box and gives false, while
// other exceptions pass through to the caller.
bool TfrmBaseTableWnd::guarded(const std::function<void()>& read) {
    widgets::BusyCursor busy;
    try {
        read();
        return true;
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
        return false;
    }
}

TableMetadata TfrmBaseTableWnd::metadata() {
    // Thrown as fb::Error so that guarded reports a window with no database like any server error.
    if (!m_transaction)
        throw fb::Error(QStringLiteral("A janela não está ligada ao banco de dados."));
    return TableMetadata(*m_transaction, m_table);
}

void TfrmBaseTableWnd::LoadFieldList() {
    if (m_table.isEmpty())
        return;
    std::vector<TableField> fields;
    // On failure the grid keeps what it showed before and m_fields is unchanged.
    if (!guarded([&] { fields = metadata().LoadFieldList(m_primaryKeyFields, m_foreignKeyFields); }))
        return;
    m_fields = std::move(fields);
    // Setting the count to zero first deletes every old item, so no cell of the previous list
    // survives a shorter one.
    grdCampos->setRowCount(0);
    grdCampos->setRowCount(int(m_fields.size()));
    for (int row = 0; row < int(m_fields.size()); ++row) {
        const TableField& f = m_fields[size_t(row)];
        grdCampos->setItem(row, 0, readOnlyItem(QString::number(f.position)));
        grdCampos->setItem(row, 1, checkItem(f.foreignKey));
        grdCampos->setItem(row, 2, checkItem(f.primaryKey));
        grdCampos->setItem(row, 3, readOnlyItem(f.name));
        grdCampos->setItem(row, 4, readOnlyItem(f.domain));
        grdCampos->setItem(row, 5, readOnlyItem(f.typeName));
        grdCampos->setItem(row, 6, checkItem(f.notNull));
        grdCampos->setItem(row, 7, readOnlyItem(f.sizeText()));
        grdCampos->setItem(row, 8, readOnlyItem(f.precisionText()));
        grdCampos->setItem(row, 9, readOnlyItem(f.scaleText()));
        grdCampos->setItem(row, 10, readOnlyItem(f.computedBy));
        // Columns follow the header order: 0 position, 1 foreign-key mark, 2 primary-key mark, 3
        // name, 4 domain, 5 type, 6 not null, 7 to 9 size, precision and scale, 10 computed by, 11
        // identity.
        grdCampos->setItem(row, 11, readOnlyItem(f.identity ? identityClause(f.identityStart) : QString()));
    }
    grdCampos->resizeColumnsToContents();
    // Selecting the first row keeps the edit and delete menu items usable straight away.
    if (!m_fields.empty())
        grdCampos->selectRow(0);
}

QString TfrmBaseTableWnd::activeKeyType() const {
    // The inner tab order is primary, foreign, unique; any other index, including -1, is treated
    // as primary.
    switch (pgcRestricoes->currentIndex()) {
    case 1:
        return ForeignKey;
    case 2:
        return UniqueKey;
    default:
        return PrimaryKey;
    }
}

QTableWidget* TfrmBaseTableWnd::activeKeyGrid() const {
    const QString type = activeKeyType();
    return type == PrimaryKey ? grdChavePr : type == ForeignKey ? grdChaveEst : grdChavesUnicas;
}

void TfrmBaseTableWnd::LoadConstraintList(const QString& keyType) {
    std::vector<TableKey> keys;
    if (!guarded([&] { keys = metadata().LoadConstraintList(keyType); }))
        return;
    // m_keys always holds the keys of the type last loaded, indexed like that grid's rows;
    // dropSelectedKey relies on this.
    m_keys = std::move(keys);
    QTableWidget* grid = keyType == PrimaryKey   ? grdChavePr
                         : keyType == ForeignKey ? grdChaveEst
                                                 : grdChavesUnicas;
    const bool foreign = keyType == ForeignKey;
    // Blocks itemChanged while filling, which would otherwise call rebuildPending once for each
    // cell.
    const QSignalBlocker block(grid);
    grid->setRowCount(0);
    grid->setRowCount(int(m_keys.size()));
    for (int row = 0; row < int(m_keys.size()); ++row) {
        const TableKey& k = m_keys[size_t(row)];
        grid->setItem(row, 0, readOnlyItem(k.name));
        grid->setItem(row, 1, readOnlyItem(k.fields));
        if (foreign) {
            grid->setItem(row, 2, readOnlyItem(k.referTable));
            grid->setItem(row, 3, readOnlyItem(k.referFields));
            grid->setItem(row, 4, readOnlyItem(k.onUpdate));
            grid->setItem(row, 5, readOnlyItem(k.onDelete));
            grid->setItem(row, 6, readOnlyItem(k.indexName));
        } else {
            grid->setItem(row, 2, readOnlyItem(k.indexName));
        }
    }
    grid->resizeColumnsToContents();
    if (!m_keys.empty())
        grid->selectRow(0);
}

QStringList TfrmBaseTableWnd::GetKeyFieldList(const QString& keyType) {
    QStringList names;
    // On an error the message has already been shown and the list is empty.
    guarded([&] { names = metadata().GetKeyFieldList(keyType); });
    return names;
}

QStringList TfrmBaseTableWnd::GenerateTableDDL() {
    QStringList lines;
    guarded([&] {
        TableMetadata meta = metadata();
        // The structure is read through the window's transaction and the script is stamped with
        // the current date and time; on an error no lines are returned.
        lines = generateTableDdl(TableStructure::read(meta), QDateTime::currentDateTime());
    });
    return lines;
}

void TfrmBaseTableWnd::LoadTableData() {
    if (!m_transaction)
        return;
    widgets::BusyCursor busy;
    try {
        // The transaction may have been ended by a commit or rollback that failed to restart it;
        // the data read needs an active one.
        if (!m_transaction->isActive())
            m_transaction->start();
        m_dataset->openTable(m_table);
        m_dataset->SetGridMode(true);
        // Columns declared NOT NULL are shown in bold, matched by name against the field list; a
        // column not in m_fields, e.g. when the field list could not be read, stays plain.
        for (int c = 0; c < m_dataset->columnCount(); ++c) {
            const QString name = m_dataset->columns()[size_t(c)].name;
            const auto it = std::find_if(m_fields.begin(), m_fields.end(),
                                         [&](const TableField& f) { return f.name == name; });
            cxGrid2->setColumnBold(c, it != m_fields.end() && it->notNull);
        }
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
    }
}

void TfrmBaseTableWnd::TabControlActiveTabChange() {
    // Any pending new-key row is dropped before the page changes, so a key row never outlives the
    // page it was started on.
    cancelNewKey();
    switch (TabControl->currentIndex()) {
    case 0:
        LoadFieldList();
        break;
    case 1:
        LoadConstraintList(activeKeyType());
        break;
    case 2:
        LoadTableData();
        break;
    case 3:
        // The editor is read-only, so it is opened just long enough to take the text; the lines
        // are joined with CR LF.
        synDDL->setReadOnly(false);
        synDDL->setText(GenerateTableDDL().join(QStringLiteral("\r\n")));
        synDDL->setReadOnly(true);
        break;
    default:
        break;
    }
}

// --- fields -----------------------------------------------------------------------------------------

int TfrmBaseTableWnd::currentFieldRow() const {
    // Gives -1 when nothing is selected or the grid row has no matching entry in m_fields.
    const int row = grdCampos->currentRow();
    return row >= 0 && row < int(m_fields.size()) ? row : -1;
}

void TfrmBaseTableWnd::updateFieldMenu() {
    const int row = currentFieldRow();
    const QString name = row >= 0 ? m_fields[size_t(row)].name : QString();
    // Menu order is 0 new, 1 edit, 2 delete, 3 separator, 4 copy, 5 reorder; the separator is
    // itself an action, so the copy and reorder indices skip it.
    const QList<QAction*> items = SpTBXPopupMenu1->actions();
    // The caption carries the field name, e.g. "Editar Campo CUSTOMER_ID"; with no row the name is
    // empty and both items are disabled.
    items[1]->setText(
        core::lang().text(Section, QStringLiteral("SpTBXItem3"), QStringLiteral("Editar Campo")) + u' ' +
        name);
    items[2]->setText(
        core::lang().text(Section, QStringLiteral("SpTBXItem5"), QStringLiteral("Deletar Campo")) + u' ' +
        name);
    items[1]->setEnabled(row >= 0);
    items[2]->setEnabled(row >= 0);
}

bool TfrmBaseTableWnd::runDdl(const QString& text, const QString& caption) {
    // Empty or blank text is never sent: the call gives false, which is how a cancelled editor or
    // an empty statement does nothing.
    if (text.trimmed().isEmpty())
        return false;
    // Runs the statement through the script runner on the selected connection and reports whether
    // it succeeded.
    return ddl::RunDDL(m_selected.connection(), text, caption, true);
}

void TfrmBaseTableWnd::newField() {
    runFieldEditor(nullptr);
}

void TfrmBaseTableWnd::editField() {
    const int row = currentFieldRow();
    if (row >= 0)
        runFieldEditor(&m_fields[size_t(row)]);
}

void TfrmBaseTableWnd::runFieldEditor(const TableField* field) {
    if (!m_transaction)
        return;
    TfrmCampoTabela editor(this);
    TableMetadata meta = metadata();
    if (field)
        editor.setAlterMode(m_table, *field);
    else
        editor.setNewMode(m_table);
    // Prepare reads what the editor needs from the database; when it fails the editor is not
    // shown.
    if (!guarded([&] { editor.Prepare(meta); }))
        return;
    editor.exec();
    // The dialog's result is not checked: whatever text the editor produced is run, and empty text
    // is skipped by runDdl.
    runDdl(editor.resultText(), (field ? QStringLiteral("Alterando nome do campo na tabela ")
                                       : QStringLiteral("Adicionar campo na tabela ")) +
                                    m_table);
    // Reloaded in every case so the grid shows the server's state after the statement, or after
    // its failure.
    LoadFieldList();
}

void TfrmBaseTableWnd::deleteField() {
    const int row = currentFieldRow();
    if (row < 0)
        return;
    runDdl(dropFieldStatement(m_table, m_fields[size_t(row)].name),
           QStringLiteral("Deletar campo na tabela ") + m_table);
    LoadFieldList();
}

void TfrmBaseTableWnd::copyFieldList() {
    const bool comma = widgets::Ask::question(this, QStringLiteral("Separar campos por vírgula?"),
                                              QStringLiteral("Usar separador de campos?"));
    QString text;
    // With the comma, every name but the last gets one, each on its own CR LF line: fields A, B, C
    // give "A,", "B,", "C"; with no fields the clipboard gets empty text.
    for (size_t i = 0; i < m_fields.size(); ++i)
        text += m_fields[i].name + (comma && i + 1 < m_fields.size() ? QStringLiteral(",") : QString()) +
                QStringLiteral("\r\n");
    QApplication::clipboard()->setText(text);
}

void TfrmBaseTableWnd::reorderFields() {
    TfrmFieldsPosition dialog(this);
    dialog.setFields(m_fields);
    if (dialog.exec() == QDialog::Accepted)
        writeFieldOrder(dialog.fieldNames());
    // Reloaded even after Cancel, so the grid always matches the server.
    LoadFieldList();
}

bool TfrmBaseTableWnd::writeFieldOrder(const QStringList& names) {
    return guarded([&] {
        // Positions count from 1 in the order the dialog returns: names X, Y give X at 1 and Y at
        // 2. Each statement runs and commits on its own, with the dataset closed before it, so
        // earlier positions stay written when a later one fails.
        for (int i = 0; i < names.size(); ++i) {
            if (!m_transaction->isActive())
                m_transaction->start();
            m_dataset->close();
            m_transaction->executeImmediate(fieldPositionStatement(m_table, names[i], i + 1));
            m_transaction->commit();
        }
        // A fresh transaction is started so the window keeps one active for its later reads.
        m_transaction->start();
    });
}

// --- keys -------------------------------------------------------------------------------------------

void TfrmBaseTableWnd::updateKeyMenu(QMenu* menu) {
    const QList<QAction*> items = menu->actions();
    QTableWidget* grid = menu == spppChavePr   ? grdChavePr
                         : menu == sppChaveEst ? grdChaveEst
                                               : grdChavesUnicas;
    // The row of a pending new key is not counted as a key.
    const int keys = grid->rowCount() - (m_newKeyGrid == grid ? 1 : 0);
    if (menu == spppChavePr) {
        // A table's primary key may be created only while it has none; foreign and unique keys can
        // always be added.
        items[0]->setEnabled(keys == 0);
        items[1]->setEnabled(keys > 0);
    } else {
        items[0]->setEnabled(true);
        items[1]->setEnabled(keys > 0);
    }
}

void TfrmBaseTableWnd::newKey() {
    // At most one new-key row exists at a time, so any earlier one is removed first.
    cancelNewKey();
    QTableWidget* grid = activeKeyGrid();
    const QString type = activeKeyType();
    // The grid's signals stay blocked while the row is built, so its items do not call
    // rebuildPending before the new-key state below is set.
    const QSignalBlocker block(grid);
    const int row = grid->rowCount();
    grid->insertRow(row);
    auto* name = new QTableWidgetItem(newKeyName(type, m_table));
    // Primary and foreign key names start with the proposed name and can be edited in place; a
    // unique key keeps the proposed name.
    if (type == UniqueKey)
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    grid->setItem(row, KName, name);
    QStringList fieldNames;
    for (const TableField& f : m_fields)
        fieldNames << f.name;
    const auto combo = [&](int column, const QStringList& items, const char* objectName) {
        auto* box = new QComboBox;
        box->setObjectName(QString::fromLatin1(objectName));
        box->addItems(items);
        grid->setCellWidget(row, column, box);
        // The column is as wide as the drop-down's longest entry ("PHONE_EXT", not "PHC").
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        grid->setColumnWidth(column, std::max(grid->columnWidth(column), box->sizeHint().width()));
        connect(box, &QComboBox::currentTextChanged, this, &TfrmBaseTableWnd::rebuildPending);
        return box;
    };
    // The leading empty entry means no field is chosen until the user picks one.
    QComboBox* field = combo(KField, QStringList{QString()} + fieldNames, "cbCampo");
    Q_UNUSED(field);
    if (type == ForeignKey) {
        QComboBox* referTable = combo(KReferTable, QStringList{QString()} + m_tableNames, "cbTabelaEst");
        QComboBox* referField = combo(KReferField, {}, "cbCampoEst");
        // Picking a referenced table refills the referenced-field list with that table's columns
        // and widens the column to fit them; a failed read leaves the list empty.
        connect(referTable, &QComboBox::currentTextChanged, this,
                [this, grid, referField](const QString& table) {
                    QStringList names;
                    guarded([&] { names = metadata().fieldNames(table); });
                    referField->clear();
                    referField->addItems(names);
                    grid->setColumnWidth(KReferField, std::max(grid->columnWidth(KReferField),
                                                               referField->sizeHint().width()));
                });
        combo(KOnUpdate, Rules, "cbRegraAtualizar");
        combo(KOnDelete, Rules, "cbRegraDeletar");
        grid->setItem(row, KIndex, readOnlyItem({}));
    } else {
        grid->setItem(row, 2, readOnlyItem({}));
    }
    // Recorded last, so rebuildPending calls triggered while the row was being built return early.
    m_newKeyGrid = grid;
    m_newKeyRow = row;
    m_newKeyType = type;
    grid->setCurrentCell(row, KField);
    rebuildPending();
}

void TfrmBaseTableWnd::rebuildPending() {
    // Does nothing unless a new key is pending; a cleared type after a successful compile also
    // stops further rebuilds.
    if (!m_newKeyGrid || m_newKeyType.isEmpty())
        return;
    QTableWidget* grid = m_newKeyGrid;
    NewKey key;
    key.type = m_newKeyType;
    key.name = cellText(grid, m_newKeyRow, KName);
    key.field = cellText(grid, m_newKeyRow, KField);
    if (key.type == ForeignKey) {
        key.referTable = cellText(grid, m_newKeyRow, KReferTable);
        key.referField = cellText(grid, m_newKeyRow, KReferField);
        key.onUpdate = cellText(grid, m_newKeyRow, KOnUpdate);
        key.onDelete = cellText(grid, m_newKeyRow, KOnDelete);
    }
    // The statement is rebuilt from the cells as they read now, and the compile button is enabled
    // for it.
    m_pending = newKeyStatement(m_table, key);
    m_pendingCaption = newKeyCaption(key);
    spCompile->setEnabled(true);
}

void TfrmBaseTableWnd::cancelNewKey() {
    // The row is removed only if it still exists in the grid, since a reload may have already
    // replaced the rows.
    if (m_newKeyGrid && m_newKeyRow >= 0 && m_newKeyRow < m_newKeyGrid->rowCount()) {
        const QSignalBlocker block(m_newKeyGrid);
        m_newKeyGrid->removeRow(m_newKeyRow);
    }
    m_newKeyGrid = nullptr;
    m_newKeyRow = -1;
    m_newKeyType.clear();
    m_pending.clear();
    m_pendingCaption.clear();
    spCompile->setEnabled(false);
}

void TfrmBaseTableWnd::spCompileClick() {
    // Rebuilt first so the statement reflects the cells' latest text even when no change signal
    // followed the last edit.
    rebuildPending();
    if (m_pending.isEmpty())
        return;
    // On success the button is disabled and the type cleared, so the key is not created twice; on
    // failure both stay, so the user can fix the row and try again.
    if (runDdl(m_pending, m_pendingCaption)) {
        spCompile->setEnabled(false);
        m_newKeyType.clear();
    }
}

void TfrmBaseTableWnd::dropSelectedKey() {
    QTableWidget* grid = activeKeyGrid();
    const QString type = activeKeyType();
    const int row = grid->currentRow();
    // Only saved keys can be dropped: no row, a row past m_keys, or the pending new-key row do
    // nothing.
    if (row < 0 || row >= int(m_keys.size()) || (grid == m_newKeyGrid && row == m_newKeyRow))
        return;
    const DropKey drop = dropKey(type, m_table, m_keys[size_t(row)].name);
    // dropKey supplies the confirmation question and title along with the statement and its
    // caption; declining runs nothing.
    if (!widgets::Ask::question(this, drop.question, drop.title))
        return;
    runDdl(drop.statement, drop.caption);
    // The pending new key, if any, is dropped because the reload below rebuilds the grid.
    cancelNewKey();
    LoadConstraintList(type);
}

// --- data -------------------------------------------------------------------------------------------

bool TfrmBaseTableWnd::hasUnsavedData() const {
    // Unsaved means either a change already written by the dataset or an edit still in progress
    // that has changed the row.
    return m_dataChanged ||
           (m_dataset->state() != core::GridDataset::State::Browse &&
            m_dataset->state() != core::GridDataset::State::Inactive && m_dataset->isModified());
}

bool TfrmBaseTableWnd::endDataTransaction(bool commit) {
    if (!m_transaction)
        return false;
    try {
        // On commit an edit in progress is posted first so it is part of what is committed; on
        // rollback it is discarded with the rest.
        if (commit && m_dataset->state() != core::GridDataset::State::Browse &&
            m_dataset->state() != core::GridDataset::State::Inactive)
            m_dataset->post();
        // Whether the grid was open and its row position are noted before the dataset is closed,
        // to reopen it at the same place.
        const bool reopen = m_dataset->isOpen();
        const int position = cxGrid2->rowPosition();
        m_dataset->close();
        // An ended transaction is started again so the commit or rollback below has one to act on.
        if (!m_transaction->isActive())
            m_transaction->start();
        if (commit)
            m_transaction->commit();
        else
            m_transaction->rollback();
        m_dataChanged = false;
        // A new transaction is started at once, so reads and data edits in the window keep
        // working.
        m_transaction->start();
        // The data is reloaded only when it had been open and the data tab is the one shown;
        // otherwise it is read on the next visit to that tab.
        if (reopen && TabControl->currentIndex() == 2) {
            m_dataset->SetGridMode(true);
            cxGrid2->reload(std::max(0, position));
        }
        return true;
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
        return false;
    }
}

void TfrmBaseTableWnd::commitData() {
    if (widgets::Ask::question(this, QStringLiteral("Deseja gravar a transação atual?"),
                               QStringLiteral("Gravar transação?")))
        endDataTransaction(true);
}

void TfrmBaseTableWnd::rollbackData() {
    if (widgets::Ask::question(this, QStringLiteral("Deseja cancelar a transação atual?"),
                               QStringLiteral("Cancelar transação?")))
        endDataTransaction(false);
}

void TfrmBaseTableWnd::closeEvent(QCloseEvent* event) {
    if (hasUnsavedData()) {
        // Commit, roll back, or stay with the window open.
        if (widgets::Ask::question(
                this,
                QStringLiteral("A transação desta tabela tem alterações não gravadas. Deseja gravá-las?"),
                QStringLiteral("Gravar transação?"))) {
            // A failed commit keeps the window open, so the changes are not lost with it.
            if (!endDataTransaction(true)) {
                event->ignore();
                return;
            }
        } else if (widgets::Ask::question(this,
                                          QStringLiteral("Deseja descartar as alterações e fechar a janela?"),
                                          QStringLiteral("Cancelar transação?"))) {
            // Declining to save and confirming the discard rolls back; the window closes even if
            // the rollback fails.
            endDataTransaction(false);
        } else {
            // Declining both questions keeps the window open.
            event->ignore();
            return;
        }
    }
    QWidget::closeEvent(event);
}

// --- opening ----------------------------------------------------------------------------------------

std::vector<shell::WindowEntry> TfrmBaseTableWnd::registrations() {
    // A single entry: the command for opening a table object, answered by creating a window from
    // the request's record.
    shell::WindowEntry open;
    open.command = QStringLiteral("Open:") + core::kind::Tabelas;
    open.scope = shell::WindowScope::Object;
    open.title = QStringLiteral("Tabela");
    open.formSection = Section;
    open.needs = shell::WindowEntry::Needs::Object;
    open.create = [](const shell::OpenRequest& request) { return new TfrmBaseTableWnd(*request.record); };
    return {open};
}

} // namespace qm::tables
