/*
 * Builds the main window: an MDI work area, a tree explorer dock, menus, three tool bars, a window
 * bar and a three-part status bar. All of these are made from named QActions that makeAction keeps
 * in m_actions, so menus, tool bars and popups look them up by name. An action with a command
 * string opens that window through WindowRegistry on the host; the others are wired to member
 * slots or forward to the action of the same meaning. UpdateCommandStates recomputes which actions
 * are enabled from the selected tree node and from whether each command's window exists, and it
 * runs on every selection change.
 */
#include "shell/TfrmPrincipal.h"

#include "core/Language.h"
#include "shell/TfrmRegistrarBase.h"
#include "shell/WindowRegistry.h"
#include "widgets/Ask.h"
#include "widgets/GridLook.h"
#include "widgets/Icons.h"
#include "widgets/TWBButton.h"
#include "widgets/TranslateForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyleFactory>
#include <QToolBar>
#include <QTranslator>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm::shell {

namespace {

// The pointer behind instance(): set by the constructor and cleared by the destructor of the same
// window.
TfrmPrincipal* g_instance = nullptr;

// Names of the SQL tool actions, menu and tool bar both. They start disabled and are enabled only
// by the selection in UpdateCommandStates.
QStringList sqlToolItems() {
    return {QStringLiteral("spEditorSQL"),      QStringLiteral("SpTBXItem42"),
            QStringLiteral("spExecutorScript"), QStringLiteral("tbxNewSQLEditor"),
            QStringLiteral("SpTBXItem41"),      QStringLiteral("spScript")};
}

// The creation items of the menu and of the "Ferramentas" tool bar, in category order.
QStringList creationItems() {
    QStringList list;
    // Two names per object kind: the menu item, then the tool item.
    for (const core::ObjectKind& k : core::objectKinds())
        list << k.creationMenuItem << k.creationToolItem;
    return list;
}

void installQtTranslation(bool portuguese) {
    // One translator lives for the whole process. A repeat call removes and deletes the previous
    // one before loading a new one, so calls never stack translators.
    static QTranslator* translator = nullptr;
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
    if (!portuguese)
        return;
    translator = new QTranslator;
    // Installed only when the file loads; otherwise it stays allocated but uninstalled, and the
    // next call deletes it.
    if (translator->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

} // namespace

TfrmPrincipal::TfrmPrincipal(int languageId, QWidget* parent) : QMainWindow(parent) {
    // Set first, so instance() returns this window while the rest of the constructor runs.
    g_instance = this;
    widgets::icons::initResources();
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Quillmarsh 1.6"));
    setWindowIcon(widgets::icons::named(QStringLiteral("quillmarsh")));

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    // A window brought forward by itself checks its own button.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // With no active window (null sub), handle is 0; it matches no button, so no check mark
        // changes.
        const int handle = sub ? handleOf(sub->widget()) : 0;
        for (QAction* a : m_windowBar->actions())
            if (handle && !a->isSeparator() && widgets::windowBarTag(a) == handle)
                a->setChecked(true);
    });
    setCentralWidget(m_mdi);
    // Actions must exist before menus, tool bars, explorer and status bar, which all look them up
    // by name; createThemes also needs the "Temas" menu made by createMenus.
    createActions();
    createMenus();
    createToolBars();
    createExplorer();
    createStatusBar();
    createWindowMenu();
    createThemes();
    createCategoryMenus();
    m_host = makeHost();
    // The host is made only after the tree and bars exist, and its category changes refresh the
    // explorer.
    connect(m_host, &WindowHost::categoryChanged, this, &TfrmPrincipal::RefreshCategory);

    // A negative languageId asks for the system's identifier instead.
    m_settings = StartupSettings::load(languageId < 0 ? core::systemLanguageId() : languageId);
    installQtTranslation(core::lang().isPortuguese());
    // Runs after every widget and action has been made, so all of them exist to be translated.
    widgets::TranslateForm(this, m_settings.LanguageFile);
    // The caption is the program's name in every language.
    setWindowTitle(QStringLiteral("Quillmarsh 1.6"));
    // First enabling pass: no node is selected yet, so the commands that depend on a database
    // start off.
    UpdateCommandStates();
    if (!m_settings.configBackup.isEmpty())
        widgets::Ask::message(
            this,
            QStringLiteral("O arquivo de configurações não pôde ser lido e foi refeito. Uma cópia dele foi "
                           "guardada em \"%1\".")
                .arg(m_settings.configBackup),
            QStringLiteral("Configurações"), widgets::Ask::Icon::Warning);
}

TfrmPrincipal::~TfrmPrincipal() {
    // Child windows go first: they may still reach the tree or the window bar while closing.
    // (closed ones still waiting for deletion too).
    for (QMdiSubWindow* w : m_mdi->findChildren<QMdiSubWindow*>())
        delete w;
    // Cleared only if the slot still holds this window.
    if (g_instance == this)
        g_instance = nullptr;
}

TfrmPrincipal* TfrmPrincipal::instance() {
    return g_instance;
}

bool TfrmPrincipal::runOpener(const QString& command) {
    // The opener behind every action that carries a command, and behind the popup items that copy
    // one.
    return WindowRegistry::open(*m_host, command, {});
}

QIcon TfrmPrincipal::nodeIcon(int index) {
    return widgets::icons::node(index);
}

QAction* TfrmPrincipal::makeAction(const QString& name, const QString& text, const QString& icon,
                                   const QKeySequence& shortcut, const QString& command) {
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    a->setToolTip(text);
    if (!icon.isEmpty())
        a->setIcon(widgets::icons::named(icon));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    if (!command.isEmpty()) {
        // The command is kept as the qmCommand property so that setEnabled, the tool items and the
        // popup items can read it back.
        a->setProperty("qmCommand", command);
        // command is captured by value, so each action opens its own window.
        connect(a, &QAction::triggered, this, [this, command] { runOpener(command); });
    }
    m_actions.insert(name, a);
    return a;
}

QAction* TfrmPrincipal::action(const QString& name) const {
    return m_actions.value(name);
}

void TfrmPrincipal::createActions() {
    // Turns a literal such as "Ctrl+Alt+B" into a key sequence.
    auto ks = [](const char* s) { return QKeySequence(QLatin1String(s)); };
    // "Base de Dados" menu.
    makeAction(QStringLiteral("TBXItem7"), QStringLiteral("Criar Base de Dados"), QStringLiteral("db-create"),
               ks("Ctrl+Alt+B"), QStringLiteral("CreateDatabase"));
    // Actions without a command string are connected to member slots here instead.
    connect(makeAction(QStringLiteral("TBXItem1"), QStringLiteral("Registrar Base de Dados"),
                       QStringLiteral("db-register"), ks("Ctrl+Alt+R")),
            &QAction::triggered, this, [this] { RegisterDatabase(); });
    connect(makeAction(QStringLiteral("tbxDesBasedados"), QStringLiteral("Desregistrar Base de Dados"),
                       QStringLiteral("db-unregister"), ks("Ctrl+Alt+D")),
            &QAction::triggered, this, &TfrmPrincipal::UnregisterDatabase);
    connect(makeAction(QStringLiteral("tbxMnuConnect"), QStringLiteral("Conectar Base de Dados"),
                       QStringLiteral("db-connect"), ks("Ctrl+Alt+C")),
            &QAction::triggered, this, &TfrmPrincipal::ConnectDatabase);
    connect(makeAction(QStringLiteral("tbxMnuDisconnect"), QStringLiteral("Desconectar a Base de Dados"),
                       QStringLiteral("db-disconnect"), ks("Ctrl+D")),
            &QAction::triggered, this, &TfrmPrincipal::DisconnectDatabase);
    connect(makeAction(QStringLiteral("TBXItem12"), QStringLiteral("Reconectar Base de Dados"),
                       QStringLiteral("db-reconnect")),
            &QAction::triggered, this, &TfrmPrincipal::ReconnectDatabase);
    // Each object kind gets a menu action and a tool action, both opening k.newCommand(). The icon
    // is set afterwards because the creation items pass no icon name.
    for (const core::ObjectKind& k : core::objectKinds()) {
        const QIcon icon = widgets::icons::node(k.imageIndex);
        makeAction(k.creationMenuItem, k.creationMenuText, {}, {}, k.newCommand())->setIcon(icon);
        makeAction(k.creationToolItem, k.creationToolText, {}, {}, k.newCommand())->setIcon(icon);
    }
    connect(makeAction(QStringLiteral("SpTBXItem12"), QStringLiteral("Sair"), QStringLiteral("exit")),
            &QAction::triggered, this, &QWidget::close);

    // "Visualizar".
    auto* explorer = makeAction(QStringLiteral("SpTBXItem23"), QStringLiteral("Explorador de Base de Dados"),
                                {}, Qt::Key_F11);
    auto* statusItem = makeAction(QStringLiteral("SpTBXItem22"), QStringLiteral("Barra de Status"));
    makeAction(QStringLiteral("SpTBXItem21"), QStringLiteral("Base de Dados"));
    makeAction(QStringLiteral("SpTBXItem20"), QStringLiteral("Ferramentas"));
    makeAction(QStringLiteral("SpTBXItem25"), QStringLiteral("Barra de Janelas"));
    // The view toggles start checked to match their panels. createToolBars, createExplorer and
    // createStatusBar bind them to visibility.
    for (QAction* a : {explorer, statusItem, action(QStringLiteral("SpTBXItem21")),
                       action(QStringLiteral("SpTBXItem20")), action(QStringLiteral("SpTBXItem25"))}) {
        a->setCheckable(true);
        a->setChecked(true);
    }

    // "Ferramentas".
    makeAction(QStringLiteral("spEditorSQL"), QStringLiteral("Editor SQL"), QStringLiteral("sql-editor"),
               ks("Ctrl+Alt+E"), QStringLiteral("SQLEditor"));
    makeAction(QStringLiteral("SpTBXItem42"), QStringLiteral("Construtor de Consultas"),
               QStringLiteral("query-builder"), {}, QStringLiteral("QueryBuilder"));
    makeAction(QStringLiteral("spExecutorScript"), QStringLiteral("Executor de Script"),
               QStringLiteral("script"), ks("Ctrl+Alt+S"), QStringLiteral("ScriptExecutor"));
    makeAction(QStringLiteral("mnuDatabaseComp"), QStringLiteral("Comparador de Base de Dados"), {}, {},
               QStringLiteral("DatabaseComparer"));
    makeAction(QStringLiteral("mnuDataComp"), QStringLiteral("Comparador de Dados"), {}, {},
               QStringLiteral("DataComparer"));
    // "Serviços", "Opções", "Ajuda".
    makeAction(QStringLiteral("SpTBXItem4"), QStringLiteral("Cópia de Segurança da Base de Dados"), {}, {},
               QStringLiteral("Backup"));
    makeAction(QStringLiteral("SpTBXItem3"), QStringLiteral("Restauração de Cópia de Segurança"), {}, {},
               QStringLiteral("Restore"));
    makeAction(QStringLiteral("SpTBXItem32"), QStringLiteral("Configurações Padrões"), {}, {},
               QStringLiteral("Options"));
    makeAction(QStringLiteral("SpTBXItem2"), QStringLiteral("Sobre"), {}, {}, QStringLiteral("About"));
    // "Janelas".
    connect(makeAction(QStringLiteral("spCascade"), QStringLiteral("Cascata")), &QAction::triggered, m_mdi,
            &QMdiArea::cascadeSubWindows);
    connect(makeAction(QStringLiteral("spHorizontal"), QStringLiteral("Horizontalmente")),
            &QAction::triggered, this, [this] {
                // One row per window, full width.
                const auto list = m_mdi->subWindowList();
                // Integer division: three windows in a 500-pixel viewport are each 166 high,
                // leaving 2 pixels below. An empty list gives 0 and the loop does nothing.
                const int h = list.isEmpty() ? 0 : m_mdi->viewport()->height() / int(list.size());
                for (int i = 0; i < list.size(); ++i) {
                    // Restored first, so that a maximized or minimized window takes the computed
                    // geometry.
                    list[i]->showNormal();
                    list[i]->setGeometry(0, i * h, m_mdi->viewport()->width(), h);
                }
            });
    connect(makeAction(QStringLiteral("spVertical"), QStringLiteral("Verticalmente")), &QAction::triggered,
            this, [this] {
                const auto list = m_mdi->subWindowList();
                // Columns of equal width: four windows in 1000 pixels are 250 wide each, at x = 0,
                // 250, 500 and 750.
                const int w = list.isEmpty() ? 0 : m_mdi->viewport()->width() / int(list.size());
                for (int i = 0; i < list.size(); ++i) {
                    list[i]->showNormal();
                    list[i]->setGeometry(i * w, 0, w, m_mdi->viewport()->height());
                }
            });
    connect(makeAction(QStringLiteral("SpTBXItem31"), QStringLiteral("Fechar Todas")), &QAction::triggered,
            this, &TfrmPrincipal::closeAllChildWindows);

    // Tool bar "Base de Dados": buttons without captions, the hint is the text.
    struct ToolItem {
        const char* name;
        const char* hint;
        const char* icon;
        const char* same; // the menu item of the same meaning
    };
    const ToolItem dbTools[] = {
        {"TBXItem5", "Criar nova base de dados", "db-create", "TBXItem7"},
        {"TBXItem4", "Registrar nova base de dados", "db-register", "TBXItem1"},
        {"TBXItem6", "Desregistrar base de dados selecionada", "db-unregister", "tbxDesBasedados"},
        {"TBXItem3", "Conectar base de dados selecionada", "db-connect", "tbxMnuConnect"},
        {"TBXItem2", "Desconectar base de dados selecionada", "db-disconnect", "tbxMnuDisconnect"},
        {"TBXItem11", "Reconectar base de dados selecionada", "db-reconnect", "TBXItem12"},
        {"tbxNewSQLEditor", "Novo Editor SQL", "sql-editor", "spEditorSQL"},
        {"SpTBXItem41", "Construtor de Consultas", "query-builder", "SpTBXItem42"},
        {"spScript", "Novo Executor de Script", "script", "spExecutorScript"},
        {"TBXItem10", "Sair", "exit", "SpTBXItem12"},
    };
    // A tool item copies the command of its menu twin, so both open the same window. When the twin
    // has no command, triggering the tool item triggers the twin and so reaches its slot.
    for (const ToolItem& t : dbTools) {
        // Every same name in dbTools must already be created above, as the pointer is used
        // unchecked.
        QAction* same = action(QLatin1String(t.same));
        const QString command = same->property("qmCommand").toString();
        QAction* a =
            makeAction(QLatin1String(t.name), QString::fromUtf8(t.hint), QLatin1String(t.icon), {}, command);
        if (command.isEmpty())
            connect(a, &QAction::triggered, same, &QAction::trigger);
    }
    makeAction(QStringLiteral("SpTBXItem40"), QStringLiteral("Gerenciador de Usuários"),
               QStringLiteral("users"));
    makeAction(QStringLiteral("SpTBXItem39"), QStringLiteral("Gerenciador de Privilégios"),
               QStringLiteral("grants"), {}, QStringLiteral("GrantManager"));

    // The connection and unregister commands start off until a database node is selected.
    for (const char* n :
         {"tbxDesBasedados", "tbxMnuConnect", "tbxMnuDisconnect", "TBXItem6", "TBXItem3", "TBXItem2"})
        action(QLatin1String(n))->setEnabled(false);
    // The SQL tools, the creation items and the grant manager also start off; UpdateCommandStates
    // turns them on by selection.
    for (const QString& n : sqlToolItems() + creationItems() + QStringList{QStringLiteral("SpTBXItem39")})
        action(n)->setEnabled(false);
}

void TfrmPrincipal::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("SpTBXToolbar1"));
    auto menu = [&](const char* name, const char* title) {
        QMenu* m = bar->addMenu(QString::fromUtf8(title));
        m->setObjectName(QLatin1String(name));
        return m;
    };
    // An empty name adds a separator, so each list reads like the menu it builds.
    auto add = [this](QMenu* m, std::initializer_list<const char*> names) {
        for (const char* n : names) {
            if (!*n)
                m->addSeparator();
            else
                m->addAction(action(QLatin1String(n)));
        }
    };
    QMenu* db = menu("mnuBaseDados", "Base de Dados");
    add(db, {"TBXItem7", "TBXItem1", "tbxDesBasedados", "", "tbxMnuConnect", "tbxMnuDisconnect", "TBXItem12",
             ""});
    // The creation items sit between the two separators, in objectKinds() order.
    for (const core::ObjectKind& k : core::objectKinds())
        db->addAction(action(k.creationMenuItem));
    add(db, {"", "SpTBXItem12"});
    QMenu* view = menu("mnuVisualizar", "Visualizar");
    add(view, {"SpTBXItem23", "SpTBXItem22"});
    QMenu* bars = view->addMenu(QStringLiteral("Barra de Ferramentas"));
    bars->setObjectName(QStringLiteral("mnuBarraFerramentas"));
    add(bars, {"SpTBXItem21", "SpTBXItem20", "SpTBXItem25"});
    add(menu("mnuFerramentas", "Ferramentas"),
        {"spEditorSQL", "SpTBXItem42", "spExecutorScript", "", "mnuDatabaseComp", "mnuDataComp"});
    add(menu("mnuServicos", "Serviços"), {"SpTBXItem4", "SpTBXItem3"});
    // Left empty here: createThemes finds this menu by object name and fills it, so it must be
    // made first.
    menu("mnuTemas", "Temas");
    add(menu("mnuOpcoes", "Opções"), {"SpTBXItem32"});
    add(menu("mnuJanelas", "Janelas"), {"spCascade", "spHorizontal", "spVertical", "", "SpTBXItem31"});
    add(menu("mnuAjuda", "Ajuda"), {"SpTBXItem2"});

    // The database node's context menu.
    m_dbPopup = new QMenu(this);
    m_dbPopup->setObjectName(QStringLiteral("tbxBancoPopup"));
    // A popup item mirrors a main action: same icon, same shown key and same command, and
    // triggering it triggers the target.
    auto popupItem = [this](const char* name, const char* text, const char* same) {
        QAction* a = makeAction(QLatin1String(name), QString::fromUtf8(text));
        QAction* target = action(QLatin1String(same));
        a->setIcon(target->icon());
        // The menu shows the key of the same command of the main menu (the key itself stays the main
        // menu's: this menu is not part of the window's menus, so no key is taken twice).
        a->setShortcut(target->shortcut());
        a->setShortcutVisibleInContextMenu(true);
        // Copying qmCommand lets setEnabled test the same window command for the popup item.
        a->setProperty("qmCommand", target->property("qmCommand"));
        connect(a, &QAction::triggered, target, &QAction::trigger);
        m_dbPopup->addAction(a);
        return a;
    };
    popupItem("pmCriarBase", "Criar Base de Dados", "TBXItem7");
    popupItem("pmRegistrarBase", "Registrar Base de Dados", "TBXItem1");
    popupItem("pmDesregistrarBase", "Desregistrar Base de Dados", "tbxDesBasedados");
    m_dbPopup->addSeparator();
    popupItem("pmConectar", "Conectar a Base de Dados", "tbxMnuConnect");
    popupItem("pmDesconectar", "Desconectar a Base de Dados", "tbxMnuDisconnect");
    popupItem("pmReconectar", "Reconectar a Base de Dados", "TBXItem12");
    m_dbPopup->addSeparator();
    // The information item has a command of its own, with no main-menu twin.
    QAction* info =
        makeAction(QStringLiteral("pmInformacoes"), QStringLiteral("Informações da Base de Dados"), {}, {},
                   QStringLiteral("DatabaseInfo"));
    m_dbPopup->addAction(info);
    m_dbPopup->addAction(makeAction(QStringLiteral("pmMonitoramento"), QStringLiteral("Monitoramento"), {},
                                    {}, QStringLiteral("Monitor")));
    popupItem("pmNovoEditorSQL", "Novo Editor SQL", "spEditorSQL");
    // The popup's own connect items follow the node, not the menu's state.
    for (const char* n : {"pmConectar", "pmDesconectar", "pmDesregistrarBase"}) {
        QAction* a = action(QLatin1String(n));
        // A null receiver drops every triggered connection, including the forwarding made in
        // popupItem. Without this, each click would run the slot directly and again through the
        // forwarded target.
        disconnect(a, &QAction::triggered, nullptr, nullptr);
    }
    connect(action(QStringLiteral("pmConectar")), &QAction::triggered, this, &TfrmPrincipal::ConnectDatabase);
    connect(action(QStringLiteral("pmDesconectar")), &QAction::triggered, this,
            &TfrmPrincipal::DisconnectDatabase);
    connect(action(QStringLiteral("pmDesregistrarBase")), &QAction::triggered, this,
            &TfrmPrincipal::UnregisterDatabase);
}

void TfrmPrincipal::createToolBars() {
    auto bar = [this](const char* name, const char* title) {
        QToolBar* t = addToolBar(QString::fromUtf8(title));
        t->setObjectName(QLatin1String(name));
        // Tool bars use 16-pixel icons, the same size as the tree's.
        t->setIconSize(QSize(16, 16));
        return t;
    };
    m_toolbarDb = bar("SpTBXToolbar2", "Base de Dados");
    // Empty names become separators between the database, SQL and exit groups.
    for (const char* n : {"TBXItem5", "TBXItem4", "TBXItem6", "", "TBXItem3", "TBXItem2", "TBXItem11", "",
                          "tbxNewSQLEditor", "SpTBXItem41", "spScript", "", "TBXItem10"}) {
        if (!*n)
            m_toolbarDb->addSeparator();
        else
            m_toolbarDb->addAction(action(QLatin1String(n)));
    }
    m_toolbarTools = bar("SpTBXToolbar3", "Ferramentas");
    // The tool bar shows one creation item per object kind, in objectKinds() order.
    for (const core::ObjectKind& k : core::objectKinds())
        m_toolbarTools->addAction(action(k.creationToolItem));
    m_toolbarUsers = bar("SpTBXToolbar4", "Usuários");
    m_toolbarUsers->addAction(action(QStringLiteral("SpTBXItem40")));
    m_toolbarUsers->addAction(action(QStringLiteral("SpTBXItem39")));

    // Toggling from the menu, and closing a bar by itself clears the check mark (the bar's own view
    // action follows explicit hiding only, not a minimized main window).
    auto bind = [this](QToolBar* t, const char* item) {
        QAction* a = action(QLatin1String(item));
        connect(a, &QAction::toggled, t, &QWidget::setVisible);
        // Two-way binding: the menu check drives visibility, and the bar's view action feeds the
        // check back. setChecked with an unchanged value emits no toggled, so the loop ends there.
        connect(t->toggleViewAction(), &QAction::toggled, a, &QAction::setChecked);
    };
    bind(m_toolbarDb, "SpTBXItem21");
    bind(m_toolbarTools, "SpTBXItem20");

    // The window bar sits under the work area: when it comes with the first window it takes room from
    // the bottom, so the explorer's tree does not move under the mouse.
    m_windowBar = bar("spBarraJanelas", "Barra de Janelas");
    addToolBar(Qt::BottomToolBarArea, m_windowBar);
    m_windowBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Right-clicking the window bar opens windowBarMenu.
    m_windowBar->setContextMenuPolicy(Qt::CustomContextMenu);
    m_windowBar->setMovable(false);
    // Hidden at start; while the bar has no buttons, the "Barra de Janelas" check alone cannot
    // show it.
    m_windowBar->hide();
    m_windowGroup = new QActionGroup(this);
    // Exclusive: at most one action of the group is checked at a time.
    m_windowGroup->setExclusive(true);
    connect(m_windowBar, &QWidget::customContextMenuRequested, this, &TfrmPrincipal::windowBarMenu);
    connect(action(QStringLiteral("SpTBXItem25")), &QAction::toggled, this, [this](bool on) {
        // Nothing to show while the bar is empty.
        if (!m_windowBar->actions().isEmpty())
            m_windowBar->setVisible(on);
    });
}

void TfrmPrincipal::createExplorer() {
    m_explorerPanel = new QDockWidget(QStringLiteral("Explorador de Base de Dados"), this);
    m_explorerPanel->setObjectName(QStringLiteral("SpTBXDockablePanel1"));
    auto* box = new QWidget(m_explorerPanel);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    m_filter = new QLineEdit(box);
    m_filter->setObjectName(QStringLiteral("SpTBXEdit1"));
    m_tree = new QTreeWidget(box);
    m_tree->setObjectName(QStringLiteral("tvDatabases"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setIconSize(QSize(16, 16));
    m_tree->setUniformRowHeights(true);
    // Fixes every row at 18 pixels, matching uniform row heights.
    m_tree->setStyleSheet(QStringLiteral("QTreeView::item { height: 18px; }"));
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A double-click connects a database and opens its categories: the view's own toggle, which comes
    // after the click has been handled, would close the node again (treeDoubleClicked toggles instead).
    m_tree->setExpandsOnDoubleClick(false);
    // Long names are shown whole: the column is as wide as its widest name and the tree scrolls sideways.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The filter goes on both the tree and its viewport, since mouse events reach the viewport and
    // key events reach the tree.
    m_tree->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);
    layout->addWidget(m_filter);
    layout->addWidget(m_tree);
    m_explorerPanel->setWidget(box);
    addDockWidget(Qt::LeftDockWidgetArea, m_explorerPanel);
    // The explorer starts 257 pixels wide.
    resizeDocks({m_explorerPanel}, {257}, Qt::Horizontal);

    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Typing "a" sets the text to "A". That fires textChanged again, and the second call,
        // already upper case, runs applyFilter, so the filter runs once per edit. The cursor is
        // put back because setText moves it to the end.
        const QString upper = text.toUpper();
        if (upper != text) {
            const int pos = m_filter->cursorPosition();
            m_filter->setText(upper);
            m_filter->setCursorPosition(pos);
            return;
        }
        applyFilter(upper);
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] {
        UpdateCommandStates();
        UpdateStatusBar();
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { treeDoubleClicked(item); });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // States are refreshed before any change of the current item. If the click picks another
        // item, currentItemChanged refreshes them again.
        UpdateCommandStates();
        UpdateStatusBar();
        if (QTreeWidgetItem* item = m_tree->itemAt(pos))
            m_tree->setCurrentItem(item);
        // With no record (empty space and nothing selected), no menu is shown.
        const TItemKind* r = selectedRecord();
        if (!r)
            return;
        const QPoint at = m_tree->viewport()->mapToGlobal(pos);
        // Database nodes get the fixed popup; other nodes get a category menu built from their
        // record.
        if (r->isDatabase())
            m_dbPopup->popup(at);
        else
            showCategoryMenu(*r, at);
    });
    QAction* toggle = action(QStringLiteral("SpTBXItem23"));
    connect(toggle, &QAction::toggled, m_explorerPanel, &QWidget::setVisible);
    // The same two-way binding as the tool bars, between the view item and the dock's own view
    // action.
    connect(m_explorerPanel->toggleViewAction(), &QAction::toggled, toggle, &QAction::setChecked);
}

void TfrmPrincipal::createStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("SpTBXStatusBar1"));
    for (int i = 0; i < 3; ++i) {
        m_status[i] = new QLabel(bar);
        m_status[i]->setObjectName(QStringLiteral("sbStatus%1").arg(i + 1));
        // The first panel gets stretch 2 and the other two 1, so it takes about half the bar.
        // UpdateStatusBar fills them with location, connection state and object name.
        bar->addWidget(m_status[i], i == 0 ? 2 : 1);
    }
    connect(action(QStringLiteral("SpTBXItem22")), &QAction::toggled, bar, &QWidget::setVisible);
}

void TfrmPrincipal::createWindowMenu() {
    m_windowMenu = new QMenu(this);
    m_windowMenu->setObjectName(QStringLiteral("spJanelas"));
    auto item = [this](const char* name, const char* text) {
        QAction* a = makeAction(QLatin1String(name), QString::fromUtf8(text));
        m_windowMenu->addAction(a);
        return a;
    };
    // Clicking this item clicks the selected window button.
    connect(item("spSelectedItem", ""), &QAction::triggered, this, [this] {
        if (SelectedWindowButton)
            SelectedWindowButton->click();
    });
    m_windowMenu->addSeparator();
    // Resolves the subwindow that frames the selected button's form. It is null when there is no
    // button, no form, or the form's parent is not a QMdiSubWindow, and each item below then does
    // nothing.
    auto sub = [this]() -> QMdiSubWindow* {
        if (!SelectedWindowButton || !SelectedWindowButton->Form())
            return nullptr;
        return qobject_cast<QMdiSubWindow*>(SelectedWindowButton->Form()->parentWidget());
    };
    connect(item("spMaximizar", "Maximizar"), &QAction::triggered, this, [sub] {
        if (auto* w = sub())
            w->showMaximized();
    });
    connect(item("spMinimizar", "Minimizar"), &QAction::triggered, this, [sub] {
        if (auto* w = sub())
            w->showMinimized();
    });
    connect(item("spRestaurar", "Restaurar"), &QAction::triggered, this, [sub] {
        if (auto* w = sub())
            w->showNormal();
    });
    connect(item("spFechar", "Fechar"), &QAction::triggered, this, [sub] {
        // The close is queued, so the window closes after this menu's triggered signal has
        // returned rather than during it.
        if (auto* w = sub())
            QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
    });
    connect(item("spFecharTodas", "Fechar Todas"), &QAction::triggered, this,
            &TfrmPrincipal::closeAllChildWindows);
}

void TfrmPrincipal::createThemes() {
    // The "Temas" menu made by createMenus; createThemes must run after it.
    QMenu* menu = findChild<QMenu*>(QStringLiteral("mnuTemas"));
    m_themes = new QActionGroup(this);
    m_themes->setObjectName(QStringLiteral("SpTBXSkinGroupItem1"));
    m_themes->setExclusive(true);
    // Every style Qt offers, plus "Escuro".
    QStringList names = QStyleFactory::keys();
    names << QStringLiteral("Escuro");
    // The palette in place at the first call is kept static, so switching back from "Escuro"
    // restores it.
    static const QPalette standard = QApplication::palette();
    for (const QString& name : names) {
        QAction* a = menu->addAction(name);
        a->setCheckable(true);
        m_themes->addAction(a);
        connect(a, &QAction::triggered, this, [name] {
            // "Escuro" is the Fusion style with a dark palette set for the whole application.
            // Every other name sets its own style and the saved palette.
            if (name == QStringLiteral("Escuro")) {
                QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
                QPalette dark;
                dark.setColor(QPalette::Window, QColor(45, 45, 48));
                dark.setColor(QPalette::WindowText, QColor(220, 220, 220));
                dark.setColor(QPalette::Base, QColor(30, 30, 30));
                dark.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
                dark.setColor(QPalette::Text, QColor(220, 220, 220));
                dark.setColor(QPalette::Button, QColor(55, 55, 58));
                dark.setColor(QPalette::ButtonText, QColor(220, 220, 220));
                dark.setColor(QPalette::Highlight, QColor(38, 79, 120));
                dark.setColor(QPalette::HighlightedText, Qt::white);
                dark.setColor(QPalette::ToolTipBase, QColor(55, 55, 58));
                dark.setColor(QPalette::ToolTipText, QColor(220, 220, 220));
                dark.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
                dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
                dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
                QApplication::setPalette(dark);
            } else {
                QApplication::setStyle(QStyleFactory::create(name));
                QApplication::setPalette(standard);
            }
        });
    }
    // The style the application runs with is the default choice.
    const QString current = QApplication::style() ? QApplication::style()->name() : QString();
    for (QAction* a : m_themes->actions())
        if (a->text().compare(current, Qt::CaseInsensitive) == 0)
            a->setChecked(true);
}

// An action is on only when on is true and, if it carries a command, WindowRegistry has that
// command, so a command with no registered window stays off everywhere. Unknown names are skipped.
void TfrmPrincipal::setEnabled(const QStringList& names, bool on) {
    for (const QString& n : names) {
        QAction* a = action(n);
        if (!a)
            continue;
        const QString command = a->property("qmCommand").toString();
        a->setEnabled(on && (command.isEmpty() || WindowRegistry::has(command)));
    }
}

void TfrmPrincipal::UpdateCommandStates() {
    const QStringList tools = sqlToolItems() + creationItems() + QStringList{QStringLiteral("SpTBXItem39")};
    // Commands that need no database follow only whether their window exists.
    setEnabled({QStringLiteral("TBXItem7"), QStringLiteral("TBXItem5"), QStringLiteral("pmCriarBase"),
                QStringLiteral("mnuDatabaseComp"), QStringLiteral("mnuDataComp"),
                QStringLiteral("SpTBXItem4"), QStringLiteral("SpTBXItem3"), QStringLiteral("SpTBXItem32"),
                QStringLiteral("SpTBXItem2")},
               true);
    // Three cases follow: no node, a node that is not a database, and a database node.
    TExplorerNode* node = selectedNode();
    const QStringList dbButtons = {QStringLiteral("TBXItem6"),        QStringLiteral("TBXItem3"),
                                   QStringLiteral("TBXItem2"),        QStringLiteral("TBXItem11"),
                                   QStringLiteral("tbxDesBasedados"), QStringLiteral("TBXItem12")};
    if (!node) {
        setEnabled({QStringLiteral("tbxMnuConnect")}, true);
        setEnabled({QStringLiteral("tbxMnuDisconnect")}, false);
        setEnabled(tools, false);
        setEnabled({QStringLiteral("pmConectar"), QStringLiteral("pmDesconectar"),
                    QStringLiteral("pmNovoEditorSQL"), QStringLiteral("pmInformacoes")},
                   false);
        return;
    }
    const TItemKind& r = node->record;
    // A node that is not a database counts as connected, as it does in UpdateStatusBar. The tools
    // are on and every connection command is off.
    if (!r.isDatabase()) {
        setEnabled(tools, true);
        setEnabled({QStringLiteral("pmConectar"), QStringLiteral("pmDesconectar")}, false);
        setEnabled({QStringLiteral("pmNovoEditorSQL")}, true);
        setEnabled({QStringLiteral("tbxMnuConnect"), QStringLiteral("tbxMnuDisconnect")}, false);
        setEnabled(dbButtons, false);
        return;
    }
    // A database counts as connected when its node has children. A registered node with no
    // children shows connect on and disconnect and tools off.
    const bool connected = node->childCount() > 0;
    setEnabled({QStringLiteral("pmDesregistrarBase")}, true);
    setEnabled({QStringLiteral("tbxMnuConnect"), QStringLiteral("pmConectar"), QStringLiteral("TBXItem3")},
               !connected);
    setEnabled({QStringLiteral("tbxMnuDisconnect"), QStringLiteral("pmDesconectar"),
                QStringLiteral("TBXItem2"), QStringLiteral("pmNovoEditorSQL")},
               connected);
    // Connected, the information is shown; not connected, it can be changed.
    setEnabled({QStringLiteral("pmInformacoes")}, true);
    setEnabled(tools, connected);
    // Unregister and reconnect stay on whether or not the database is connected.
    setEnabled({QStringLiteral("TBXItem6"), QStringLiteral("tbxDesBasedados"), QStringLiteral("TBXItem11"),
                QStringLiteral("TBXItem12")},
               true);
}

void TfrmPrincipal::UpdateStatusBar() {
    TExplorerNode* node = selectedNode();
    // With no node selected, the panels keep their last text.
    if (!node)
        return;
    const TItemKind& r = node->record;
    m_status[0]->setText(r.location());
    // Same rule as UpdateCommandStates: anything that is not a database counts as connected, and a
    // database only with children.
    const bool connected = !r.isDatabase() || node->childCount() > 0;
    m_status[1]->setText(connected ? m_settings.StatusConnectedText : m_settings.StatusNotConnectedText);
    m_status[2]->setText(r.ObjectName);
}

void TfrmPrincipal::ApplyGridLook(QWidget* window) const {
    // The grid skin comes from Config.ini's OPCOES_GRID CURRENT value read at start.
    widgets::ApplyGridLook(window, m_settings.GridSkin);
}

void TfrmPrincipal::closeEvent(QCloseEvent* event) {
    // Only the first close asks. Once Closing is set, here or by closeForTermination, a repeated
    // close skips the question.
    if (!Closing) {
        if (!widgets::Ask::question(this, m_settings.ExitQuestion, m_settings.ExitCaption,
                                    widgets::Ask::Icon::Question)) {
            // Declining ignores the event, so the window stays open and nothing is saved.
            event->ignore();
            return;
        }
        Closing = true;
        for (QMdiSubWindow* w : m_mdi->subWindowList())
            w->close();
    }
    // Registered databases are saved on every accepted close.
    SaveRegisteredDatabases();
    event->accept();
    // Quits the event loop even if other top-level windows are still open.
    QCoreApplication::quit();
}

void TfrmPrincipal::closeForTermination() {
    // Setting Closing first makes the close() below skip the question and go straight to saving
    // and quitting in closeEvent.
    Closing = true;
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        w->close();
    close();
}

void TfrmPrincipal::RegisterDatabase(const QString& databasePath, const QString& connectionName) {
    // Modal: exec returns only when the dialog closes, and the dialog lives on this call's stack.
    TfrmRegistrarBase dialog(this, databasePath, connectionName);
    dialog.exec();
}

} // namespace qm::shell
