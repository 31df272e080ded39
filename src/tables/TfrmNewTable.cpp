/*
 * Builds the window that creates a table: a name field above a grid of column rows held in
 * NewTableColumns, with a navigator that adds, deletes and posts rows. The character-set list and
 * the generator names are read only when first needed, through a transaction that
 * windowTransaction opens on the record's connection. Compiling first posts any open edit. It then
 * runs the text from createTableText through RunDDL, tells other windows that the database's
 * tables changed, and closes. Closing with changed rows that were never compiled asks first.
 */
#include "tables/TfrmNewTable.h"

#include "core/Language.h"
#include "ddl/TfrmExecuteScript.h"
#include "fb/Error.h"
#include "shell/WindowHost.h"
#include "tables/TableMetadata.h"
#include "tables/TfrmAutoInc.h"
#include "tables/TfrmComboDelegate.h"
#include "tables/TfrmNavigatorBar.h"
#include "tables/TfrmWindowTransaction.h"
#include "widgets/Ask.h"
#include "widgets/TranslateForm.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::tables {

namespace {

const QString Section = QStringLiteral("frmNewTable");

// Looks the key up in this window's section of the language file and falls back to the Portuguese
// text given.
QString text(const char* key, const QString& portuguese) {
    return core::lang().text(Section, QString::fromLatin1(key), portuguese);
}

} // namespace

TfrmNewTable::TfrmNewTable(const core::TItemKind& record, QWidget* parent)
    : QWidget(parent), m_record(record), m_columns(new NewTableColumns(this)) {
    setObjectName(Section);
    setWindowTitle(QStringLiteral("Criar Nova Tabela"));
    buildUi();
    // Runs after buildUi, so the widgets it translates already exist.
    widgets::TranslateForm(this, core::lang().LanguageFile);
    spedtTableName->setText(QStringLiteral("NOVA_TABELA"));
    tableNameChange();
}

TfrmNewTable::~TfrmNewTable() = default;

void TfrmNewTable::buildUi() {
    resize(820, 420);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("tbNovaTabela"));
    auto* nameLabel = new QLabel(QStringLiteral("Nome da Tabela:"));
    nameLabel->setObjectName(QStringLiteral("lblTableName"));
    bar->addWidget(nameLabel);
    spedtTableName = new QLineEdit;
    spedtTableName->setObjectName(QStringLiteral("spedtTableName"));
    spedtTableName->setMinimumWidth(240);
    // Typed names are upper case, as the server takes names without quotes.
    connect(spedtTableName, &QLineEdit::textEdited, this, [this](const QString& typed) {
        // setText moves the cursor to the end, so the position is saved and restored. Typing in
        // the middle of the name then goes on where it was.
        const int at = spedtTableName->cursorPosition();
        spedtTableName->setText(typed.toUpper());
        spedtTableName->setCursorPosition(at);
    });
    // textChanged also fires on setText, including the upper-cased rewrite above, so the title
    // follows every change.
    connect(spedtTableName, &QLineEdit::textChanged, this, &TfrmNewTable::tableNameChange);
    bar->addWidget(spedtTableName);
    bar->addSeparator();
    spCompilar = new QToolButton;
    spCompilar->setObjectName(QStringLiteral("spCompilar"));
    spCompilar->setText(QStringLiteral("Compilar Tabela"));
    spCompilar->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    spCompilar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(spCompilar, &QToolButton::clicked, this, &TfrmNewTable::compileClick);
    bar->addWidget(spCompilar);
    layout->addWidget(bar);

    pgcNewTable = new QTabWidget;
    pgcNewTable->setObjectName(QStringLiteral("pgcNewTable"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsCampos"));
    auto* pageLayout = new QVBoxLayout(page);
    grdCampos = new QTableView;
    grdCampos->setObjectName(QStringLiteral("grdCampos"));
    grdCampos->setModel(m_columns);
    grdCampos->setProperty("qmColumnNames",
                           QStringList{"grdCampos_PRIMARYKEY", "grdCampos_FIELD_NAME", "grdCampos_TIPO_CAMPO",
                                       "grdCampos_TAMANHO", "grdCampos_ESCALA", "grdCampos_SUBTIPO",
                                       "grdCampos_CHARSET", "grdCampos_NO_NULO", "grdCampos_AUTOINC",
                                       "grdCampos_COMPUTEDBY"});
    grdCampos->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdCampos->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any click or keystroke on a cell opens its editor at once.
    grdCampos->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grdCampos->verticalHeader()->setDefaultSectionSize(grdCampos->fontMetrics().height() + 10);
    grdCampos->setItemDelegateForColumn(NewTableColumns::FieldType,
                                        new TfrmComboDelegate(fieldEditorTypes(), grdCampos));
    // Starts with only the empty entry. appendColumn adds the server's character sets the first
    // time a row is added.
    m_charsets = new TfrmComboDelegate({QString()}, grdCampos);
    grdCampos->setItemDelegateForColumn(NewTableColumns::Charset, m_charsets);
    QHeaderView* header = grdCampos->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column fits its contents except the computed expression, which takes the remaining
    // width.
    header->setSectionResizeMode(NewTableColumns::ComputedBy, QHeaderView::Stretch);
    header->setMinimumSectionSize(60);
    navigator =
        new TfrmNavigatorBar(grdCampos,
                             TfrmNavigatorBar::Insert | TfrmNavigatorBar::Delete | TfrmNavigatorBar::Edit |
                                 TfrmNavigatorBar::Post | TfrmNavigatorBar::Cancel,
                             page);
    connect(navigator, &TfrmNavigatorBar::insertRequested, this, &TfrmNewTable::appendColumn);
    connect(navigator, &TfrmNavigatorBar::deleteRequested, this, &TfrmNewTable::deleteColumn);
    pageLayout->addWidget(grdCampos);
    pageLayout->addWidget(navigator);
    pgcNewTable->addTab(page, QStringLiteral("Campos"));
    layout->addWidget(pgcNewTable);
    connect(m_columns, &NewTableColumns::autoIncrementRequested, this, &TfrmNewTable::autoIncrementRequested);
}

QString TfrmNewTable::tableName() const {
    return spedtTableName->text().trimmed();
}

void TfrmNewTable::tableNameChange() {
    setWindowTitle(
        core::lang().text(Section, QStringLiteral("Caption"), QStringLiteral("Criar Nova Tabela")) + u' ' +
        tableName());
}

QString TfrmNewTable::ddlText() const {
    return createTableText(tableName(), m_columns->columns());
}

fb::Transaction* TfrmNewTable::transaction() {
    return windowTransaction(m_transaction, m_record, this);
}

void TfrmNewTable::appendColumn() {
    // Commits any open editor first, so its value is in the model before the new row shifts the
    // grid.
    navigator->post();
    // The character sets are read the first time a row needs them.
    if (!m_charsetsRead) {
        // The flag is set before the read. A database that cannot be reached, or a failed read, is
        // reported once and not tried again, and the list then keeps only its empty entry.
        m_charsetsRead = true;
        if (fb::Transaction* tr = transaction()) {
            try {
                // The leading empty entry lets a column have no character set.
                m_charsets->setItems(QStringList{QString()} + characterSetNames(*tr));
            } catch (const fb::Error& e) {
                widgets::Ask::error(this, e.message());
            }
        }
    }
    const int row = m_columns->appendColumn();
    // The new row's name cell becomes current, so the name is the first thing typed.
    grdCampos->setCurrentIndex(m_columns->index(row, NewTableColumns::FieldName));
}

void TfrmNewTable::deleteColumn() {
    // Drops any open editor's value instead of committing it into the row that is being removed.
    navigator->cancel();
    m_columns->removeColumn(grdCampos->currentIndex().row());
}

void TfrmNewTable::autoIncrementRequested(int row) {
    QStringList generators;
    if (fb::Transaction* tr = transaction()) {
        try {
            // When the transaction cannot be had or the read fails, the dialog still opens, with
            // an empty generator list.
            generators = TableMetadata(*tr, tableName()).generatorNames();
        } catch (const fb::Error& e) {
            widgets::Ask::error(this, e.message());
        }
    }
    TfrmAutoInc dialog(this);
    // Proposes the generator name from defaultGeneratorName for this table and a starting value of
    // "0".
    dialog.setInputs(tableName(), m_columns->column(row).name, defaultGeneratorName(tableName()),
                     QStringLiteral("0"), generators);
    dialog.exec();
    // "Ok" feeds the column; "Cancelar" leaves it as it was before the box was ticked.
    m_columns->setAutoIncrement(row, dialog.chosenScheme());
}

void TfrmNewTable::compileClick() {
    navigator->post();
    // When RunDDL reports failure, the window stays open with its rows as they were.
    if (!ddl::RunDDL(m_record.connection(), ddlText(),
                     text("CompileCaption", QStringLiteral("Criando tabela")) + u' ' + tableName(), true))
        return;
    shell::WindowHost::notifyCategoryChanged(core::kind::Tabelas, m_record.databaseId());
    // Set before close() so that closeEvent does not ask about discarding rows that were just
    // created.
    m_compiled = true;
    close();
}

void TfrmNewTable::closeEvent(QCloseEvent* event) {
    // Asks only when the rows changed and were not compiled. A "no" ignores the event and the
    // window stays open.
    if (!m_compiled && m_columns->isModified() &&
        !widgets::Ask::question(
            this,
            text("MsgDiscard", QStringLiteral("A tabela não foi criada. Deseja descartar os "
                                              "campos e fechar a janela?")),
            windowTitle())) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

std::vector<shell::WindowEntry> TfrmNewTable::registrations() {
    shell::WindowEntry entry;
    // The command is "New:" followed by the Tabelas kind.
    entry.command = QStringLiteral("New:") + core::kind::Tabelas;
    entry.scope = shell::WindowScope::Creation;
    entry.title = QStringLiteral("Criar Nova Tabela");
    entry.formSection = Section;
    entry.buttonText = QStringLiteral("NOVA_TABELA");
    // Dereferences request.record, so every request for this command must carry a record.
    entry.create = [](const shell::OpenRequest& request) { return new TfrmNewTable(*request.record); };
    return {entry};
}

} // namespace qm::tables
