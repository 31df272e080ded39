/*
 * Shows one view over three tabs: its SQL source, which can be edited and saved, its field list,
 * and its rows in a data grid. The first show opens a transaction that all three tabs share. Each
 * tab reloads its content when selected, and the SQL also reloads when the window is activated.
 * m_shown and m_loadedText keep those reloads from counting as edits or from overwriting unsaved
 * text. Saving sends the edited text through the DDL dialog and makes it the new loaded text.
 */
#include "objects/TfrmViewsWnd.h"

#include "core/GridDataset.h"
#include "core/Identifiers.h"
#include "core/Language.h"
#include "ddl/TfrmExecuteScript.h"
#include "fb/Error.h"
#include "objects/WindowEdits.h"
#include "tables/TableMetadata.h"
#include "widgets/Ask.h"
#include "widgets/BusyCursor.h"
#include "widgets/DataGrid.h"
#include "widgets/SqlTextEdit.h"
#include "widgets/TranslateForm.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::objects {

namespace {

const QString Section = QStringLiteral("frmViewsWnd");

QTableWidgetItem* readOnlyItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QWidget* page(const char* name, QWidget* content) {
    auto* p = new QWidget;
    p->setObjectName(QString::fromLatin1(name));
    (new QVBoxLayout(p))->addWidget(content);
    return p;
}

} // namespace

// The view name is trimmed once here and used for every later read.
TfrmViewsWnd::TfrmViewsWnd(const core::TItemKind& selected, QWidget* parent)
    : QWidget(parent), m_selected(selected), m_view(selected.ObjectName.trimmed()),
      m_dataset(std::make_unique<core::GridDataset>()) {
    setObjectName(Section);
    setWindowTitle(QStringLiteral("Visões"));
    buildUi();
    widgets::TranslateForm(this, core::lang().LanguageFile);
    // The record-count word is replaced only for languages other than Portuguese, and only when
    // the language file provides one.
    if (!core::lang().isPortuguese()) {
        const QString word =
            core::lang().text(QStringLiteral("DEFAULTSTRINGS"), QStringLiteral("countrec"), {});
        if (!word.isEmpty())
            cxGrid2->setRecordCountWord(word);
    }
    watchActivation(this, [this] { FormActivate(); });
}

// The grid is detached before the dataset closes so it stops reading rows. An active transaction
// is then rolled back, and server errors are dropped.
TfrmViewsWnd::~TfrmViewsWnd() {
    cxGrid2->setDataset(nullptr);
    m_dataset->close();
    if (m_transaction && m_transaction->isActive()) {
        try {
            m_transaction->rollback();
        } catch (const fb::Error&) {
        }
    }
}

void TfrmViewsWnd::buildUi() {
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("tbVisao"));
    SpTBXItem2 = new QToolButton;
    SpTBXItem2->setObjectName(QStringLiteral("SpTBXItem2"));
    SpTBXItem2->setToolTip(QStringLiteral("Compilar Visão"));
    SpTBXItem2->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    SpTBXItem2->setEnabled(false);
    connect(SpTBXItem2, &QToolButton::clicked, this, [this] { SaveView(); });
    bar->addWidget(SpTBXItem2);
    layout->addWidget(bar);

    SpTBXTabControl1 = new QTabWidget;
    SpTBXTabControl1->setObjectName(QStringLiteral("SpTBXTabControl1"));
    synDDL = new widgets::SqlTextEdit;
    synDDL->setObjectName(QStringLiteral("synDDL"));
    // The save button stays disabled until the text changes after the first show. Loads clear
    // m_shown while they set the text, so a load does not enable it.
    connect(synDDL, &QsciScintilla::textChanged, this, [this] {
        if (m_shown)
            SpTBXItem2->setEnabled(true);
    });
    SpTBXTabControl1->addTab(page("tsSQL", synDDL), QStringLiteral("SQL"));

    cxGrid1 = new QTableWidget(0, 6);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setHorizontalHeaderLabels(
        {"Nome do Campo", "Tipo do Campo", "Não Nulo", "Tamanho do Campo", "Precisão", "Escala"});
    cxGrid1->setProperty("qmColumnNames", QStringList{"campos_Nome", "campos_Tipo", "campos_NaoNulo",
                                                      "campos_Tamanho", "campos_Precisao", "campos_Escala"});
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->verticalHeader()->hide();
    SpTBXTabControl1->addTab(page("tsCampos", cxGrid1), QStringLiteral("Campos"));

    cxGrid2 = new widgets::DataGrid;
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->setDataset(m_dataset.get());
    cxGrid2->setReportCaption(QStringLiteral("Impressão da Visualização"));
    SpTBXTabControl1->addTab(page("tsDados", cxGrid2), QStringLiteral("Dados"));
    layout->addWidget(SpTBXTabControl1);
    // Tab switches before the first show are ignored; FormShow loads the SQL tab itself.
    connect(SpTBXTabControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_shown)
            tabChanged(index);
    });
}

void TfrmViewsWnd::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shown)
        FormShow();
}

// A connection failure is reported, and LoadViewDDL then returns at once because there is no
// transaction. m_shown is set only after that load, so the initial text does not enable saving.
void TfrmViewsWnd::FormShow() {
    if (m_selected.Database) {
        widgets::BusyCursor busy;
        try {
            m_selected.Database->connect();
            m_transaction = std::make_unique<fb::Transaction>(m_selected.Database->attachment());
            m_transaction->start();
            m_dataset->setTransaction(m_transaction.get());
            synDDL->setObjectNames(tables::TableMetadata(*m_transaction, {}).FillTableNames());
        } catch (const fb::Error& e) {
            widgets::Ask::error(this, e.message());
        }
    }
    LoadViewDDL();
    m_shown = true;
}

// Only the SQL tab is refreshed on activation, and LoadViewDDL keeps any unsaved text.
void TfrmViewsWnd::FormActivate() {
    if (m_shown && SpTBXTabControl1->currentIndex() == 0)
        LoadViewDDL();
}

void TfrmViewsWnd::tabChanged(int index) {
    switch (index) {
    case 0:
        LoadViewDDL();
        break;
    case 1:
        LoadViewFields();
        break;
    case 2:
        LoadViewData();
        break;
    default:
        break;
    }
}

// Compares the editor with the text last loaded or saved.
bool TfrmViewsWnd::hasUnsavedEdits() const {
    return synDDL->text() != m_loadedText;
}

// Returns without reading when there is no transaction or when the editor holds unsaved text.
void TfrmViewsWnd::LoadViewDDL() {
    // What the user typed and did not save is never replaced.
    if (!m_transaction || hasUnsavedEdits())
        return;
    widgets::BusyCursor busy;
    try {
        const QString text = ViewMetadata(*m_transaction, m_view).LoadViewDDL().join(QStringLiteral("\r\n"));
        const bool wasShown = m_shown;
        m_shown = false; // a reload is not an edit
        m_loadedText = text;
        synDDL->setText(text);
        m_shown = wasShown;
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
    }
}

void TfrmViewsWnd::LoadViewFields() {
    if (!m_transaction)
        return;
    widgets::BusyCursor busy;
    try {
        m_fields = ViewMetadata(*m_transaction, m_view).LoadViewFields();
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
        return;
    }
    // Setting the row count to zero first drops the previous items before the new rows are filled.
    cxGrid1->setRowCount(0);
    cxGrid1->setRowCount(int(m_fields.size()));
    for (int row = 0; row < int(m_fields.size()); ++row) {
        const ViewField& f = m_fields[size_t(row)];
        cxGrid1->setItem(row, 0, readOnlyItem(f.name));
        cxGrid1->setItem(row, 1, readOnlyItem(f.typeName));
        auto* check = readOnlyItem({});
        // The not-null cell can be checked but not toggled, because it lacks the user-checkable
        // flag.
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        check->setCheckState(f.notNull ? Qt::Checked : Qt::Unchecked);
        cxGrid1->setItem(row, 2, check);
        cxGrid1->setItem(row, 3, readOnlyItem(f.sizeText()));
        cxGrid1->setItem(row, 4, readOnlyItem(f.precisionText()));
        cxGrid1->setItem(row, 5, readOnlyItem(f.scaleText()));
    }
    cxGrid1->resizeColumnsToContents();
}

void TfrmViewsWnd::LoadViewData() {
    if (!m_transaction)
        return;
    widgets::BusyCursor busy;
    try {
        // The shared transaction is restarted if it is no longer active before the view is
        // queried. The view name is quoted as an identifier.
        if (!m_transaction->isActive())
            m_transaction->start();
        m_dataset->open(QStringLiteral("SELECT * FROM ") + core::quoteIdentifier(m_view));
        m_dataset->SetGridMode(true);
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
    }
}

// The statement is built from the edited text, and the dialog title comes from the language
// message table. On success the edited text becomes the loaded text, so hasUnsavedEdits is false
// and later loads can replace it again.
bool TfrmViewsWnd::SaveView() {
    const QString edited = synDDL->text();
    const QString text = saveViewStatement(edited);
    const QString title = core::lang().ReadMessage(2);
    if (!ddl::RunDDL(m_selected.connection(), text, title, false))
        return false;
    SpTBXItem2->setEnabled(false);
    m_loadedText = edited;
    return true;
}

void TfrmViewsWnd::closeEvent(QCloseEvent* event) {
    if (hasUnsavedEdits() && !confirmDiscardEdits(this)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Only an open entry is registered, since this window has no create mode.
std::vector<shell::WindowEntry> TfrmViewsWnd::registrations() {
    shell::WindowEntry open;
    open.command = QStringLiteral("Open:") + core::kind::Visoes;
    open.scope = shell::WindowScope::Object;
    open.title = QStringLiteral("Visão");
    open.formSection = Section;
    open.needs = shell::WindowEntry::Needs::Object;
    open.create = [](const shell::OpenRequest& request) { return new TfrmViewsWnd(*request.record); };
    return {open};
}

} // namespace qm::objects
