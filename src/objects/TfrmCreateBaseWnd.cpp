/*
 * Creates a new view, procedure, function or package from a template. The constructor puts the
 * mode's template in an SQL editor and gives the editor's highlighter the database's relation
 * names. Compile passes the text to RunDDL. After a commit it tells the window host that the
 * mode's explorer category changed, then closes. m_closing is set before close() so closeEvent
 * does not ask about discarding edits. registrations builds one creation entry for each of the
 * four modes, and each entry builds the window with its mode fixed. hasUnsavedEdits compares the
 * editor with the stored template, so a window left untouched closes without a question.
 */
#include "objects/TfrmCreateBaseWnd.h"

#include "core/Language.h"
#include "ddl/TfrmExecuteScript.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "objects/FunctionMetadata.h"
#include "objects/PackageMetadata.h"
#include "objects/WindowEdits.h"
#include "shell/ObjectActions.h"
#include "shell/WindowHost.h"
#include "widgets/Ask.h"
#include "widgets/SqlTextEdit.h"
#include "widgets/TranslateForm.h"

#include <QCloseEvent>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::objects {

namespace {

const QString Section = QStringLiteral("frmCreateBaseWnd");

struct ModeInfo {
    const QString& kind;
    const char* word;       // the DDL dialog's caption after "Criando "
    const char* buttonText; // the window button's fixed text
    const char* buttonKey;  // its key in the form's section of other languages
};

// Any mode other than View, Function or Package takes the default branch, so an unknown number is
// treated as a procedure here and in templateOf.
ModeInfo modeInfo(int mode) {
    switch (mode) {
    case TfrmCreateBaseWnd::View:
        return {core::kind::Visoes, "Visão", "NOVA_VISAO", "Item1"};
    case TfrmCreateBaseWnd::Function:
        return {core::kind::Funcoes, "Função", "NOVA_FUNCAO", "Item3"};
    case TfrmCreateBaseWnd::Package:
        return {core::kind::Pacotes, "Pacote", "NOVO_PACOTE", "Item4"};
    default:
        return {core::kind::Procedimentos, "Procedimento", "NOVO_PROCEDIMENTO", "Item2"};
    }
}

QStringList templateOf(int mode) {
    switch (mode) {
    case TfrmCreateBaseWnd::View:
        return shell::newViewTemplate();
    case TfrmCreateBaseWnd::Function:
        return newFunctionTemplate();
    case TfrmCreateBaseWnd::Package:
        return newPackageTemplate();
    default:
        return shell::newProcedureTemplate();
    }
}

} // namespace

TfrmCreateBaseWnd::TfrmCreateBaseWnd(const core::TItemKind& selected, int mode, QWidget* parent)
    : QWidget(parent), m_selected(selected), m_mode(mode) {
    setObjectName(Section);
    setWindowTitle(QStringLiteral("Criar - "));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("tbCriar"));
    spCompile = new QToolButton;
    spCompile->setObjectName(QStringLiteral("spCompile"));
    spCompile->setToolTip(QStringLiteral("Compile"));
    spCompile->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    connect(spCompile, &QToolButton::clicked, this, [this] { Compile(); });
    bar->addWidget(spCompile);
    layout->addWidget(bar);
    tabSQL = new QTabWidget;
    tabSQL->setObjectName(QStringLiteral("tabSQL"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsSQL"));
    synSQL = new widgets::SqlTextEdit;
    synSQL->setObjectName(QStringLiteral("synSQL"));
    (new QVBoxLayout(page))->addWidget(synSQL);
    tabSQL->addTab(page, QStringLiteral("SQL"));
    layout->addWidget(tabSQL);
    widgets::TranslateForm(this, core::lang().LanguageFile);

    // The same joined string goes to the editor and into m_template, so hasUnsavedEdits compares
    // against exactly the text that was set.
    m_template = templateOf(m_mode).join(QStringLiteral("\r\n"));
    synSQL->setText(m_template);
    // The highlighter knows every relation of the database, system tables included.
    if (m_selected.Database) {
        // The transaction only reads and is rolled back. If connecting or querying fails, the
        // error is shown and the window still opens with its template, just without relation names
        // for the highlighter.
        try {
            m_selected.Database->connect();
            fb::Transaction transaction(m_selected.Database->attachment());
            synSQL->setObjectNames(fb::queryStrings(
                transaction, QStringLiteral("SELECT RDB$RELATION_NAME AS TABLENAME FROM RDB$RELATIONS\n"
                                            "ORDER BY RDB$RELATION_NAME")));
            transaction.rollback();
        } catch (const fb::Error& e) {
            widgets::Ask::error(this, e.message());
        }
    }
}

void TfrmCreateBaseWnd::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Focus is given on the first show only, so showing the window again does not move the cursor
    // back into the editor.
    if (!m_shown) {
        m_shown = true;
        synSQL->setFocus();
    }
}

bool TfrmCreateBaseWnd::hasUnsavedEdits() const {
    // Once a compile has committed, m_closing makes this false, so the close that follows is not
    // stopped by the discard question.
    return !m_closing && synSQL->text() != m_template;
}

bool TfrmCreateBaseWnd::Compile() {
    const ModeInfo info = modeInfo(m_mode);
    // A package is two statements, header and body, in a SET TERM script.
    if (!ddl::RunDDL(m_selected.connection(), synSQL->text(),
                     QStringLiteral("Criando ") + QString::fromUtf8(info.word), m_mode == Package))
        return false;
    // This runs only after RunDDL reports a commit. A refused compile returns above and leaves the
    // window open with its text.
    shell::WindowHost::notifyCategoryChanged(info.kind, m_selected.databaseId());
    m_closing = true;
    close();
    return true;
}

void TfrmCreateBaseWnd::closeEvent(QCloseEvent* event) {
    if (hasUnsavedEdits() && !confirmDiscardEdits(this)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

std::vector<shell::WindowEntry> TfrmCreateBaseWnd::registrations() {
    std::vector<shell::WindowEntry> list;
    // Entries come out in this order, one for each mode, each with the command "New:" plus the
    // mode's kind.
    for (const int mode : {View, Procedure, Function, Package}) {
        const ModeInfo info = modeInfo(mode);
        shell::WindowEntry e;
        e.command = QStringLiteral("New:") + info.kind;
        e.scope = shell::WindowScope::Creation;
        e.title = QStringLiteral("Criar - ");
        e.formSection = Section;
        // Other languages name the button by the form's keys Item1 to Item4.
        e.buttonText = QLatin1String(info.buttonText);
        // The key and the fixed text are captured by value. In Portuguese the fixed text is used;
        // in other languages the key is looked up in the form's section, with the fixed text as
        // fallback.
        e.buttonTextNow = [key = QLatin1String(info.buttonKey), fixed = e.buttonText] {
            return core::lang().isPortuguese() ? fixed : core::lang().text(Section, key, fixed);
        };
        // The mode is captured by value, so each entry opens a window of its own mode for the
        // request's record.
        e.create = [mode](const shell::OpenRequest& request) {
            return new TfrmCreateBaseWnd(*request.record, mode);
        };
        list.push_back(std::move(e));
    }
    return list;
}

} // namespace qm::objects
