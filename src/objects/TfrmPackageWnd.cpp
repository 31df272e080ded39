/*
 * A window that edits one package's header and body, lists its procedures and functions, and shows
 * its DDL. On the first show it connects, starts its own transaction, hands the editors the table
 * names plus the package name, and loads. LoadPackage reads the definition into m_definition and
 * fills the editors, the invalid-body notice, the member grid and the DDL page. Activation reloads
 * unless there are unsaved edits. SavePackage runs a script on the record's connection and reloads
 * on success, closing asks before edits are lost, and the destructor rolls back an open
 * transaction.
 */
#include "objects/TfrmPackageWnd.h"

#include "core/Language.h"
#include "ddl/TfrmExecuteScript.h"
#include "fb/Error.h"
#include "objects/WindowEdits.h"
#include "objects/WindowParts.h"
#include "tables/TableMetadata.h"
#include "widgets/Ask.h"
#include "widgets/BusyCursor.h"
#include "widgets/SqlTextEdit.h"
#include "widgets/TranslateForm.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::objects {

namespace {

// Serves both as this window's object name and as the form section of its registration.
const QString Section = QStringLiteral("frmPackageWnd");
// Index of the DDL page: pages are added as header 0, body 1, members 2 and DDL 3.
constexpr int DdlTab = 3;

// Wraps content in a page with the given object name and an optional widget stacked above it, as
// the body page does with the invalid-body notice.
QWidget* page(const char* name, QWidget* content, QWidget* above = nullptr) {
    auto* p = new QWidget;
    p->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(p);
    if (above)
        layout->addWidget(above);
    layout->addWidget(content);
    return p;
}

} // namespace

TfrmPackageWnd::TfrmPackageWnd(const core::TItemKind& selected, QWidget* parent)
    : QWidget(parent), m_selected(selected), m_package(selected.ObjectName.trimmed()) {
    setObjectName(Section);
    setWindowTitle(QStringLiteral("Pacote:"));
    buildUi();
    widgets::TranslateForm(this, core::lang().LanguageFile);
    watchActivation(this, [this] { FormActivate(); });
}

// An open transaction is rolled back, and an fb::Error from the rollback is swallowed so
// destruction goes on.
TfrmPackageWnd::~TfrmPackageWnd() {
    if (m_transaction && m_transaction->isActive()) {
        try {
            m_transaction->rollback();
        } catch (const fb::Error&) {
        }
    }
}

void TfrmPackageWnd::buildUi() {
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("tbPacote"));
    SpTBXItem2 = new QToolButton;
    SpTBXItem2->setObjectName(QStringLiteral("SpTBXItem2"));
    SpTBXItem2->setToolTip(QStringLiteral("Compilar Pacote"));
    SpTBXItem2->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    connect(SpTBXItem2, &QToolButton::clicked, this, [this] { SavePackage(); });
    bar->addWidget(SpTBXItem2);
    layout->addWidget(bar);

    pgcPacote = new QTabWidget;
    pgcPacote->setObjectName(QStringLiteral("pgcPacote"));
    synHeader = new widgets::SqlTextEdit;
    synHeader->setObjectName(QStringLiteral("synHeader"));
    synBody = new widgets::SqlTextEdit;
    synBody->setObjectName(QStringLiteral("synBody"));
    lblCorpoInvalido = new QLabel(
        QStringLiteral("O corpo do pacote não está compilado com o cabeçalho atual: salve-o de novo."));
    lblCorpoInvalido->setObjectName(QStringLiteral("lblCorpoInvalido"));
    lblCorpoInvalido->setWordWrap(true);
    lblCorpoInvalido->hide();
    grdMembros = new QTableWidget(0, 3);
    grdMembros->setObjectName(QStringLiteral("grdMembros"));
    grdMembros->setHorizontalHeaderLabels({"Nome", "Tipo", "Visibilidade"});
    grdMembros->setProperty("qmColumnNames", QStringList{"mem_Nome", "mem_Tipo", "mem_Visibilidade"});
    grdMembros->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdMembros->verticalHeader()->hide();
    grdMembros->horizontalHeader()->setStretchLastSection(true);
    synDDLCreate = new widgets::SqlTextEdit;
    synDDLCreate->setObjectName(QStringLiteral("synDDLCreate"));
    synDDLCreate->setReadOnly(true);
    pgcPacote->addTab(page("tsCabecalho", synHeader), QStringLiteral("Cabeçalho"));
    pgcPacote->addTab(page("tsCorpo", synBody, lblCorpoInvalido), QStringLiteral("Corpo"));
    pgcPacote->addTab(page("tsMembros", grdMembros), QStringLiteral("Procedimentos e Funções"));
    pgcPacote->addTab(page("tsDDL", synDDLCreate), QStringLiteral("DDL"));
    layout->addWidget(pgcPacote);
    // Moving to the DDL page rebuilds the script from the editors' current, possibly unsaved,
    // text; before the first show nothing is generated.
    connect(pgcPacote, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_shown && index == DdlTab)
            GeneratePackageDDL();
    });
}

// Runs once, because m_shown is set before anything can fail, so a missing database or an error is
// not retried on later shows. When connecting fails, m_transaction stays null and loading,
// reloading and saving all return early.
void TfrmPackageWnd::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (!m_selected.Database)
        return;
    widgets::BusyCursor busy;
    try {
        m_selected.Database->connect();
        m_transaction = std::make_unique<fb::Transaction>(m_selected.Database->attachment());
        m_transaction->start();
        // Every editor gets the same list: the table names read on the new transaction plus the
        // package's own name.
        QStringList names = tables::TableMetadata(*m_transaction, {}).FillTableNames();
        names << m_package;
        for (widgets::SqlTextEdit* e : {synHeader, synBody, synDDLCreate})
            e->setObjectNames(names);
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
        return;
    }
    LoadPackage();
}

// Reloads on each activation, but not before the first show, without a transaction, or while the
// editors differ from what was loaded, so typed edits are never overwritten.
void TfrmPackageWnd::FormActivate() {
    if (!m_shown || !m_transaction || hasUnsavedEdits())
        return;
    LoadPackage();
}

// False without a transaction or when the package was not found; otherwise it compares both
// editors with the texts last loaded or saved.
bool TfrmPackageWnd::hasUnsavedEdits() const {
    return m_transaction && m_definition.found &&
           (synHeader->text() != m_definition.header || synBody->text() != m_definition.body);
}

void TfrmPackageWnd::LoadPackage() {
    if (!m_transaction)
        return;
    widgets::BusyCursor busy;
    try {
        // m_definition is assigned only when definition() returns, so a read error leaves the
        // editors and the last definition as they were.
        m_definition = PackageMetadata(*m_transaction, m_package).definition();
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
        return;
    }
    synHeader->setText(m_definition.header);
    synBody->setText(m_definition.body);
    // The notice shows only for a package that was found, has a non-blank body and whose body is
    // not valid.
    lblCorpoInvalido->setVisible(m_definition.found && !m_definition.body.trimmed().isEmpty() &&
                                 !m_definition.validBody);
    // setRowCount trims or extends the grid to one row per member before each row is filled.
    grdMembros->setRowCount(int(m_definition.members.size()));
    for (int row = 0; row < int(m_definition.members.size()); ++row) {
        const PackageMember& m = m_definition.members[size_t(row)];
        grdMembros->setItem(row, 0, gridCell(m.name));
        grdMembros->setItem(row, 1,
                            gridCell(m.function ? QStringLiteral("Função") : QStringLiteral("Procedimento")));
        grdMembros->setItem(row, 2,
                            gridCell(m.isPrivate ? QStringLiteral("Privado") : QStringLiteral("Público")));
    }
    grdMembros->resizeColumnsToContents();
    grdMembros->horizontalHeader()->setStretchLastSection(true);
    GeneratePackageDDL();
}

// Builds the script from the editors' text, joined with CR LF, or empties it when the package was
// not found. The editor is writable only for the setText call.
void TfrmPackageWnd::GeneratePackageDDL() {
    synDDLCreate->setReadOnly(false);
    synDDLCreate->setText(
        m_definition.found
            ? generatePackageDdl(m_package, synHeader->text(), synBody->text()).join(QStringLiteral("\r\n"))
            : QString());
    synDDLCreate->setReadOnly(true);
}

bool TfrmPackageWnd::SavePackage() {
    // Returns false without running anything when there is no transaction or the package was not
    // found.
    if (!m_transaction || !m_definition.found)
        return false;
    // An unchanged header is not sent again: altering it drops the compiled body, which then has to
    // come back with the same script. A package without a body saves its header.
    const bool headerEdited = synHeader->text() != m_definition.header;
    // For example, an unchanged header with a non-blank body passes an empty header; an unchanged
    // header with a blank body sends the header.
    const bool hasBody = !synBody->text().trimmed().isEmpty();
    const QString text = savePackageScript(
        m_package, headerEdited || !hasBody ? synHeader->text() : QString(), synBody->text());
    bool saved = false;
    try {
        // The script runs on the record's connection through the DDL dialog, not on this window's
        // transaction.
        saved =
            ddl::RunDDL(m_selected.connection(), text, QStringLiteral("EDITAR PACOTE ") + m_package, true);
    } catch (const std::exception&) {
        // The DDL dialog reports the server's errors itself.
    }
    // The saved texts go into m_definition before the reload, so that if the reload cannot read,
    // the editors still count as saved.
    if (saved) {
        m_definition.header = synHeader->text();
        m_definition.body = synBody->text();
        LoadPackage();
    }
    return saved;
}

void TfrmPackageWnd::closeEvent(QCloseEvent* event) {
    // Asks only when there are unsaved edits; declining ignores the event and the window stays
    // open.
    if (hasUnsavedEdits() && !confirmDiscardEdits(this)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

std::vector<shell::WindowEntry> TfrmPackageWnd::registrations() {
    shell::WindowEntry open;
    open.command = QStringLiteral("Open:") + core::kind::Pacotes;
    open.scope = shell::WindowScope::Object;
    open.title = QStringLiteral("Pacote");
    open.formSection = Section;
    open.needs = shell::WindowEntry::Needs::Object;
    // An object-scoped entry that opens a new window on the request's record.
    open.create = [](const shell::OpenRequest& request) { return new TfrmPackageWnd(*request.record); };
    return {open};
}

} // namespace qm::objects
