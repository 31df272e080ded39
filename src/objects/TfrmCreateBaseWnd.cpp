#include "objects/TfrmCreateBaseWnd.h"

#include "core/Language.h"
#include "ddl/TfrmExecuteScript.h"
#include "fb/Error.h"
#include "fb/Statement.h"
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

    const QStringList lines = m_mode == View ? shell::newViewTemplate() : shell::newProcedureTemplate();
    m_template = lines.join(QStringLiteral("\r\n"));
    synSQL->setText(m_template);
    // The highlighter knows every relation of the database, system tables included.
    if (m_selected.Database) {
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
    if (!m_shown) {
        m_shown = true;
        synSQL->setFocus();
    }
}

bool TfrmCreateBaseWnd::hasUnsavedEdits() const {
    return !m_closing && synSQL->text() != m_template;
}

bool TfrmCreateBaseWnd::Compile() {
    const bool view = m_mode == View;
    const QString word = view ? QStringLiteral("Visão") : QStringLiteral("Procedimento");
    if (!ddl::RunDDL(m_selected.connection(), synSQL->text(), QStringLiteral("Criando ") + word, false))
        return false;
    shell::WindowHost::notifyCategoryChanged(view ? core::kind::Visoes : core::kind::Procedimentos,
                                             m_selected.databaseId());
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
    for (const int mode : {View, Procedure}) {
        shell::WindowEntry e;
        e.command = QStringLiteral("New:") + (mode == View ? core::kind::Visoes : core::kind::Procedimentos);
        e.scope = shell::WindowScope::Creation;
        e.title = QStringLiteral("Criar - ");
        e.formSection = Section;
        // Other languages name the button by the form's keys Item1 and Item2.
        e.buttonText = mode == View ? QStringLiteral("NOVA_VISAO") : QStringLiteral("NOVO_PROCEDIMENTO");
        e.buttonTextNow = [mode, fixed = e.buttonText] {
            return core::lang().isPortuguese()
                       ? fixed
                       : core::lang().text(Section,
                                           mode == View ? QStringLiteral("Item1") : QStringLiteral("Item2"),
                                           fixed);
        };
        e.create = [mode](const shell::OpenRequest& request) {
            return new TfrmCreateBaseWnd(*request.record, mode);
        };
        list.push_back(std::move(e));
    }
    return list;
}

} // namespace qm::objects
