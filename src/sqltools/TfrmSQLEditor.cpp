/*
 * Builds the SQL editor window: a tool bar, numbered editor pages switched by a bar of exclusive
 * buttons, message and field tabs, a result grid and a run history, all bound to one editor
 * session. A run goes through a background runner in stages. The statement is classified off the
 * GUI thread; classified then asks for parameter values and either opens the grid's dataset, which
 * a 50 ms timer watches until fetching ends, or executes the statement in a second background job.
 * Every run path ends in finishRun, which records the history and clears the running state.
 * Commands are QActions found again by object name, so the names in buildCommands, setRunning and
 * updateEditCommands must agree.
 */
#include "sqltools/TfrmSQLEditor.h"

#include "core/BackgroundRunner.h"
#include "core/GridDataset.h"
#include "core/Language.h"
#include "fb/Error.h"
#include "sqltools/TfrmGoto.h"
#include "sqltools/TfrmParametroConsulta.h"
#include "sqltools/TfrmReplaceDialog.h"
#include "tables/TfrmExportData.h"
#include "widgets/Ask.h"
#include "widgets/DataGrid.h"
#include "widgets/Icons.h"
#include "widgets/TranslateForm.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSaveFile>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace qm::sqltools {

namespace {

// An editor page's text control shows the window's text menu.
class EditorContextMenu : public QObject {
public:
    EditorContextMenu(QMenu* menu, QObject* parent) : QObject(parent), m_menu(menu) {}

protected:
    // Swallows the context-menu event so only the window's menu appears at the pointer; every
    // other event passes on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ContextMenu) {
            m_menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMenu* m_menu;
};

} // namespace

// The owner's spSQLEditor menu must already exist, which is why the window builds its commands
// before adding the first page.
TSynMemoEx::TSynMemoEx(TfrmSQLEditor* owner, QWidget* parent) : widgets::SqlTextEdit(parent), m_owner(owner) {
    connect(this, &QsciScintilla::textChanged, owner, &TfrmSQLEditor::updateEditCommands);
    connect(this, &QsciScintilla::selectionChanged, owner, &TfrmSQLEditor::updateEditCommands);
    viewport()->installEventFilter(new EditorContextMenu(owner->spSQLEditor, this));
}

void TSynMemoEx::keyPressEvent(QKeyEvent* event) {
    // Ctrl+N with no other modifier opens a new page even while the editor has focus, before the
    // text control can handle the key.
    if (event->key() == Qt::Key_N && event->modifiers() == Qt::ControlModifier) {
        m_owner->addEditor();
        return;
    }
    widgets::SqlTextEdit::keyPressEvent(event);
}

TNewButton::TNewButton(int number, QWidget* page, QWidget* parent)
    : QToolButton(parent), m_number(number), m_page(page) {
    setCheckable(true);
    setText(QStringLiteral("  %1  ").arg(number));
    setObjectName(QStringLiteral("btnEditor%1").arg(number));
}

TSynMemoEx* TNewButton::editor() const {
    // The first TSynMemoEx inside the button's page; addEditor puts exactly one in each page.
    return m_page->findChild<TSynMemoEx*>();
}

void TNewButton::mousePressEvent(QMouseEvent* event) {
    // A right click emits a signal instead of pressing the button, so the button is not toggled
    // here; the window's handler clicks it itself.
    if (event->button() == Qt::RightButton) {
        emit rightClicked(event->globalPosition().toPoint());
        return;
    }
    QToolButton::mousePressEvent(event);
}

TfrmSQLEditor::TfrmSQLEditor(QWidget* parent)
    : QWidget(parent), m_dataset(std::make_unique<core::GridDataset>()), m_history(new SqlHistory(this)),
      m_buttons(new QButtonGroup(this)), m_runner(new core::BackgroundRunner(this)),
      m_fetchWatch(new QTimer(this)) {
    setObjectName(QStringLiteral("frmSQLEditor"));
    setWindowTitle(QStringLiteral("Editor SQL"));
    m_buttons->setExclusive(true);
    FindText1 = new TFindText(this);
    FindText1->setObjectName(QStringLiteral("FindText1"));
    ReplaceText1 = new TReplaceText(this);
    ReplaceText1->setObjectName(QStringLiteral("ReplaceText1"));
    // Commands first: buildPages and addEditor use the tool bar, the menus and their actions.
    buildCommands();
    buildPages();
    m_fetchWatch->setInterval(50);
    // Polls every 50 ms after a cursor run. Once the dataset stops fetching it shows any fetch
    // error and clears the running state that classified set again.
    connect(m_fetchWatch, &QTimer::timeout, this, [this] {
        if (m_dataset->isFetching())
            return;
        m_fetchWatch->stop();
        if (!m_dataset->fetchError().isEmpty())
            mmMessages->setPlainText(m_dataset->fetchError());
        setRunning(false);
    });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TfrmSQLEditor::updateEditCommands);
    // From here on at least one page always exists, because deleteEditor and deleteAllEditors
    // never remove page 1.
    addEditor();
    setRunning(false);
    updateEditCommands();
    widgets::TranslateForm(this, core::lang().LanguageFile);
}

// Work is stopped and the grid detached before the dataset is freed, and the dataset is freed
// before the session whose transaction it uses.
TfrmSQLEditor::~TfrmSQLEditor() {
    stopRunningWork();
    cxGrid1->setDataset(nullptr);
    m_dataset.reset();
    m_session.reset();
}

QAction* TfrmSQLEditor::makeAction(const char* name, const QString& text, const QKeySequence& shortcut) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(text);
    // Only actions with a shortcut are added to the window, so their keys work from any child;
    // WidgetWithChildrenShortcut keeps the keys inside this window.
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    return a;
}

void TfrmSQLEditor::buildCommands() {
    SpTBXToolbar1 = new QToolBar(this);
    SpTBXToolbar1->setObjectName(QStringLiteral("SpTBXToolbar1"));
    submnuEdit = new QMenu(QStringLiteral("Editar"), this);
    submnuEdit->setObjectName(QStringLiteral("submnuEdit"));
    spSQLEditor = new QMenu(this);
    spSQLEditor->setObjectName(QStringLiteral("spSQLEditor"));
    spConsultas = new QMenu(this);
    spConsultas->setObjectName(QStringLiteral("spConsultas"));

    // Every command of the bar has its picture (its text is the tooltip), as in the main tool bar.
    SpTBXToolbar1->setIconSize(QSize(16, 16));
    SpTBXToolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    static const std::pair<const char*, const char*> pictures[] = {
        {"SpTBXItem1", "sql-run"},         {"spCancelRun", "sql-stop"},    {"SpTBXItem3", "sql-commit"},
        {"SpTBXItem2", "sql-rollback"},    {"SpTBXItem8", "file-open"},    {"SpTBXItem9", "file-save"},
        {"spSQLPrevious", "history-back"}, {"spSQLGo", "history-forward"}, {"spPrepareSQL", "sql-plan"}};
    // Sets the icon whose entry matches the action's object name, adds the action to the bar, and
    // connects the slot when one is given.
    const auto tool = [this](QAction* a, void (TfrmSQLEditor::*slot)()) {
        for (const auto& [name, picture] : pictures)
            if (a->objectName() == QLatin1String(name))
                a->setIcon(widgets::icons::named(QLatin1String(picture)));
        SpTBXToolbar1->addAction(a);
        if (slot)
            connect(a, &QAction::triggered, this, slot);
        return a;
    };
    tool(makeAction("SpTBXItem1", QStringLiteral("Compilar"), Qt::Key_F9), &TfrmSQLEditor::SpTBXItem1Click);
    tool(makeAction("spCancelRun", QStringLiteral("Interromper Execução")), &TfrmSQLEditor::spCancelRunClick);
    tool(makeAction("SpTBXItem3", QStringLiteral("Gravar Transação")), &TfrmSQLEditor::SpTBXItem3Click);
    tool(makeAction("SpTBXItem2", QStringLiteral("Cancelar Transação")), &TfrmSQLEditor::SpTBXItem2Click);
    SpTBXToolbar1->addSeparator();
    tool(makeAction("SpTBXItem8", QStringLiteral("Abrir"), QKeySequence::Open), &TfrmSQLEditor::openFile);
    tool(makeAction("SpTBXItem9", QStringLiteral("Salvar"), QKeySequence::Save), &TfrmSQLEditor::saveFile);
    SpTBXToolbar1->addSeparator();
    tool(makeAction("spSQLPrevious", QStringLiteral("◀")), nullptr);
    tool(makeAction("spSQLGo", QStringLiteral("▶")), nullptr);
    tool(makeAction("spPrepareSQL", QStringLiteral("Preparar SQL"), QKeySequence(Qt::CTRL | Qt::Key_F9)),
         &TfrmSQLEditor::spPrepareSQLClick);
    auto* editMenu = new QToolButton(SpTBXToolbar1);
    editMenu->setObjectName(QStringLiteral("btnEditMenu"));
    editMenu->setText(QStringLiteral("Editar"));
    editMenu->setIcon(widgets::icons::named(QStringLiteral("edit")));
    editMenu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    editMenu->setMenu(submnuEdit);
    editMenu->setPopupMode(QToolButton::InstantPopup);
    SpTBXToolbar1->addWidget(editMenu);
    findChild<QAction*>(QStringLiteral("spSQLPrevious"))->setToolTip(QString());
    findChild<QAction*>(QStringLiteral("spSQLGo"))->setToolTip(QString());

    // The file commands of the menu share the tool bar's handlers.
    connect(makeAction("SpTBXItem5", QStringLiteral("Abrir Arquivo")), &QAction::triggered, this,
            &TfrmSQLEditor::openFile);
    connect(makeAction("SpTBXItem6", QStringLiteral("Salvar para Arquivo")), &QAction::triggered, this,
            &TfrmSQLEditor::saveFile);
    submnuEdit->addAction(findChild<QAction*>(QStringLiteral("SpTBXItem5")));
    submnuEdit->addAction(findChild<QAction*>(QStringLiteral("SpTBXItem6")));
    submnuEdit->addSeparator();

    // Editing commands, once in the edit menu (with the shortcuts) and once in the text menu.
    struct Edit {
        const char* name;
        const char* popupName;
        const char* text;
        QKeySequence key;
        std::function<void()> run;
    };
    // Each lambda acts on whichever page is current when it is triggered, not on the page that
    // existed when the menu was built.
    const std::vector<Edit> edits = {
        {"mnuCut", "mnuCutpp", "Recortar", QKeySequence::Cut, [this] { activeEditor()->cut(); }},
        {"mnuCopy", "mnuCopypp", "Copiar", QKeySequence::Copy, [this] { activeEditor()->copy(); }},
        {"mnuPaste", "mnuPastepp", "Colar", QKeySequence::Paste, [this] { activeEditor()->paste(); }},
        {"mnuSelectall", "mnuSelectAllpp", "Selecionar Tudo", QKeySequence::SelectAll,
         [this] { activeEditor()->selectAll(); }},
        {"mnuFind", "mnuFindpp", "Procurar", QKeySequence(Qt::CTRL | Qt::Key_F),
         [this] {
             FindText1->setSynMemo(activeEditor());
             FindText1->Execute();
         }},
        {"mnuReplace", "mnuReplacepp", "Substituir", QKeySequence(Qt::CTRL | Qt::Key_R),
         [this] {
             ReplaceText1->setSynMemo(activeEditor());
             ReplaceText1->Execute();
         }},
        {"mnuGoto", "mnuGotopp", "Ir para...", QKeySequence(Qt::CTRL | Qt::Key_G),
         [this] {
             // A modal go-to dialog on the stack, bound to the current editor and gone once exec
             // returns.
             TfrmGoto dialog(activeEditor(), this);
             dialog.exec();
         }},
    };
    for (const Edit& e : edits) {
        // Only the edit-menu item gets the shortcut; its text-menu twin has none, so a key is not
        // bound twice.
        QAction* menuItem = makeAction(e.name, QString::fromUtf8(e.text), e.key);
        QAction* popupItem = makeAction(e.popupName, QString::fromUtf8(e.text));
        connect(menuItem, &QAction::triggered, this, e.run);
        connect(popupItem, &QAction::triggered, this, e.run);
        submnuEdit->addAction(menuItem);
        spSQLEditor->addAction(popupItem);
    }
    submnuEdit->addSeparator();
    QAction* exportAction =
        makeAction("mnuExportData", QStringLiteral("Exportar Dados"), QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(exportAction, &QAction::triggered, this, &TfrmSQLEditor::exportData);
    // Stays disabled until finishRun sees the results tab visible.
    exportAction->setEnabled(false);
    submnuEdit->addAction(exportAction);

    connect(findChild<QAction*>(QStringLiteral("spSQLPrevious")), &QAction::triggered, this,
            [this] { historyStep(false); });
    connect(findChild<QAction*>(QStringLiteral("spSQLGo")), &QAction::triggered, this,
            [this] { historyStep(true); });
    // Enabled only by finishRun, once at least one run has been recorded.
    findChild<QAction*>(QStringLiteral("spSQLPrevious"))->setEnabled(false);
    findChild<QAction*>(QStringLiteral("spSQLGo"))->setEnabled(false);

    // The editors-bar menu.
    const auto pageItem = [this](const char* name, const char* text, QKeySequence key,
                                 std::function<void()> run) {
        QAction* a = makeAction(name, QString::fromUtf8(text), key);
        connect(a, &QAction::triggered, this, run);
        spConsultas->addAction(a);
    };
    pageItem("SpTBXItem11", "Limpar Consulta", {}, [this] { clearEditor(); });
    pageItem("SpTBXItem12", "Nova Consulta", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { addEditor(); });
    // Deletes the page whose button was right-clicked, if any, otherwise the page whose button is
    // checked.
    pageItem("SpTBXItem7", "Deletar Consulta", QKeySequence(Qt::CTRL | Qt::Key_Delete),
             [this] { deleteEditor(m_rightClicked ? m_rightClicked : activeButton()); });
    pageItem("SpTBXItem13", "Deletar Todas as Consultas", {}, [this] { deleteAllEditors(); });
}

void TfrmSQLEditor::buildPages() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SpTBXToolbar1);
    pgcSQL = new QTabWidget(this);
    pgcSQL->setObjectName(QStringLiteral("pgcSQL"));
    layout->addWidget(pgcSQL, 1);
    auto* status = new QHBoxLayout;
    lblRunning = new QLabel(QStringLiteral("Executando..."));
    lblRunning->setObjectName(QStringLiteral("lblRunning"));
    pbRunning = new QProgressBar;
    pbRunning->setObjectName(QStringLiteral("pbRunning"));
    // A range of 0 to 0 makes the bar a busy indicator with no percentage.
    pbRunning->setRange(0, 0);
    pbRunning->setMaximumWidth(160);
    status->addWidget(lblRunning);
    status->addWidget(pbRunning);
    status->addStretch();
    layout->addLayout(status);

    // "Editar": the editor pages with their bar, and the messages below.
    tsEditar = new QWidget;
    tsEditar->setObjectName(QStringLiteral("tsEditar"));
    auto* editLayout = new QVBoxLayout(tsEditar);
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("splEditar"));
    auto* editorArea = new QWidget;
    auto* editorLayout = new QVBoxLayout(editorArea);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    pages = new QStackedWidget;
    pages->setObjectName(QStringLiteral("pages"));
    editorLayout->addWidget(pages, 1);
    spSQLButtons = new QToolBar(QStringLiteral("Barra de Editores SQL"));
    spSQLButtons->setObjectName(QStringLiteral("spSQLButtons"));
    editorLayout->addWidget(spSQLButtons);
    splitter->addWidget(editorArea);
    auto* messageTabs = new QTabWidget;
    mmMessages = new QPlainTextEdit;
    mmMessages->setObjectName(QStringLiteral("mmMessages"));
    mmMessages->setReadOnly(true);
    mmCampos = new QPlainTextEdit;
    mmCampos->setObjectName(QStringLiteral("mmCampos"));
    mmCampos->setReadOnly(true);
    messageTabs->addTab(mmMessages, QStringLiteral("Mensagens"));
    messageTabs->addTab(mmCampos, QStringLiteral("Campos da Consulta"));
    splitter->addWidget(messageTabs);
    // The editor gets the larger share: three quarters to start with, and of any growth.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({3000, 1000});
    editLayout->addWidget(splitter);
    pgcSQL->addTab(tsEditar, QStringLiteral("Editar"));

    // "Resultados": the data grid.
    tsResultados = new QWidget;
    tsResultados->setObjectName(QStringLiteral("tsResultados"));
    auto* resultLayout = new QVBoxLayout(tsResultados);
    cxGrid1 = new widgets::DataGrid;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setReportCaption(QStringLiteral("Relatório da Consulta"));
    cxGrid1->setDataset(m_dataset.get());
    resultLayout->addWidget(cxGrid1);
    // The index is kept so that showResultsTab and finishRun can hide, show and test this tab.
    m_resultsIndex = pgcSQL->addTab(tsResultados, QStringLiteral("Resultados"));

    // "Histórico": the history grid and the selected record below it.
    tsHistorico = new QWidget;
    tsHistorico->setObjectName(QStringLiteral("tsHistorico"));
    auto* historyLayout = new QVBoxLayout(tsHistorico);
    auto* historySplitter = new QSplitter(Qt::Vertical);
    grdHistorico = new QTableView;
    grdHistorico->setObjectName(QStringLiteral("grdHistorico"));
    grdHistorico->setModel(m_history);
    grdHistorico->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdHistorico->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdHistorico->setSelectionMode(QAbstractItemView::SingleSelection);
    grdHistorico->horizontalHeader()->setStretchLastSection(false);
    // The other columns are as wide as their titles and values, on one line.
    grdHistorico->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column 1 alone takes the remaining width.
    grdHistorico->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grdHistorico->setWordWrap(false);
    grdHistorico->verticalHeader()->hide();
    synHistorico = new widgets::SqlTextEdit;
    synHistorico->setObjectName(QStringLiteral("synHistorico"));
    synHistorico->setReadOnly(true);
    historySplitter->addWidget(grdHistorico);
    historySplitter->addWidget(synHistorico);
    historyLayout->addWidget(historySplitter);
    pgcSQL->addTab(tsHistorico, QStringLiteral("Histórico"));
    // Selection and history stay in step both ways. The grid's current row sets the history's
    // current record, and the history's signal moves the grid only when the row differs, which
    // ends the round trip.
    connect(grdHistorico->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) { m_history->setCurrent(index.row()); });
    connect(m_history, &SqlHistory::currentChanged, this, [this](int row) {
        synHistorico->setText(SqlHistory::detailText(m_history->record(row)));
        if (grdHistorico->currentIndex().row() != row)
            grdHistorico->setCurrentIndex(m_history->index(row, 0));
    });

    pgcSQL->setCurrentWidget(tsEditar);
    // Results stay hidden until a query returns rows.
    showResultsTab(false);
}

void TfrmSQLEditor::setGridEnvironment(const core::GridEnvironment* environment) {
    cxGrid1->setEnvironment(environment);
}

QString TfrmSQLEditor::captionFor(const core::ConnectionValues& c) {
    return QStringLiteral("Editor SQL: %1 (%2)").arg(c.connectionName, c.location());
}

void TfrmSQLEditor::setConnection(const core::ConnectionValues& connection) {
    // Creates a new attachment from the connection's parameters; the overload below reuses one
    // that is already open.
    start(connection, fb::Attachment::attach(connection.connectParams()));
}

void TfrmSQLEditor::setConnection(const core::ConnectionValues& connection,
                                  const fb::Attachment& attachment) {
    start(connection, attachment);
}

// Stops all work and closes the dataset before the session is replaced, because the dataset points
// at the old session's transaction. It then opens a transaction, shows the edit tab, gives the
// object names for completion to every page and to the history viewer, and empties the history.
void TfrmSQLEditor::start(const core::ConnectionValues& connection, const fb::Attachment& attachment) {
    stopRunningWork();
    m_dataset->close();
    m_session = std::make_unique<SqlEditorSession>(attachment);
    m_dataset->setTransaction(&m_session->transaction());
    setWindowTitle(captionFor(connection));
    m_session->startTransaction();
    pgcSQL->setCurrentWidget(tsEditar);
    showResultsTab(false);
    m_objectNames = m_session->readObjectNames();
    for (TNewButton* b : editorButtons())
        b->editor()->setObjectNames(m_objectNames);
    synHistorico->setObjectNames(m_objectNames);
    m_history->clear();
}

void TfrmSQLEditor::runSql(const QString& sql) {
    activeEditor()->setText(sql);
    SpTBXItem1Click();
}

QList<TNewButton*> TfrmSQLEditor::editorButtons() const {
    QList<TNewButton*> buttons;
    // Only addEditor adds buttons to the group, so each is a TNewButton. They are sorted by
    // number, which deleteEditor relies on to find the page before.
    for (QAbstractButton* b : m_buttons->buttons())
        buttons << static_cast<TNewButton*>(b);
    std::sort(buttons.begin(), buttons.end(),
              [](TNewButton* a, TNewButton* b) { return a->number() < b->number(); });
    return buttons;
}

TNewButton* TfrmSQLEditor::activeButton() const {
    return static_cast<TNewButton*>(m_buttons->checkedButton());
}

TSynMemoEx* TfrmSQLEditor::activeEditor() const {
    QWidget* page = pages->currentWidget();
    // Null while no page exists.
    return page ? page->findChild<TSynMemoEx*>() : nullptr;
}

void TfrmSQLEditor::addEditor() {
    // Numbers come from m_nextEditor, which only addEditor raises and deleteAllEditors resets to
    // 1. Deleting single pages leaves gaps: after pages 1, 2 and 3, deleting 2 leaves 1 and 3, and
    // the next page is 4.
    const int number = m_nextEditor + 1;
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* editor = new TSynMemoEx(this, page);
    editor->setObjectName(QStringLiteral("synSQL%1").arg(number));
    editor->setObjectNames(m_objectNames);
    // Column names for completion after a table name come from columnsOf at the moment they are
    // needed.
    editor->setQualifiedWords([this](const QString& table) { return columnsOf(table); });
    pageLayout->addWidget(editor);
    pages->addWidget(page);
    pages->setCurrentWidget(page);
    auto* button = new TNewButton(number, page, spSQLButtons);
    m_buttons->addButton(button);
    button->barAction = spSQLButtons->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this, button] { selectEditor(button); });
    connect(button, &TNewButton::rightClicked, this,
            [this, button](const QPoint& pos) { editorButtonRightClicked(button, pos); });
    // The click goes through selectEditor, which also moves focus and refreshes the edit commands.
    button->click();
    // Each button keeps its own separator so that removeEditor can remove both.
    button->separator = spSQLButtons->addSeparator();
    ++m_nextEditor;
}

void TfrmSQLEditor::selectEditor(TNewButton* button) {
    pages->setCurrentWidget(button->page());
    button->setChecked(true);
    // The window hands its focus to the page's text: typing after opening or choosing a page goes there.
    setFocusProxy(activeEditor());
    activeEditor()->setFocus();
    updateEditCommands();
}

void TfrmSQLEditor::editorButtonRightClicked(TNewButton* button, const QPoint& globalPos) {
    // Clicks first, so the menu acts on the page now shown.
    button->click();
    m_rightClicked = button;
    spConsultas->popup(globalPos);
}

void TfrmSQLEditor::clearEditor() {
    activeEditor()->clear();
}

void TfrmSQLEditor::deleteEditor(TNewButton* button) {
    if (!button)
        return;
    // Page 1 is never removed, only emptied.
    if (button->number() == 1) {
        button->editor()->clear();
        return;
    }
    const QList<TNewButton*> buttons = editorButtons();
    // The neighbour before it by number, or the first button when there is none. Deleting page 3
    // of pages 1, 3 and 5 selects page 1.
    TNewButton* before = buttons.value(buttons.indexOf(button) - 1, buttons.first());
    // Cleared so the menu's delete command does not reuse a button that is about to be destroyed.
    if (m_rightClicked == button)
        m_rightClicked = nullptr;
    removeEditor(button);
    before->click();
}

void TfrmSQLEditor::removeEditor(TNewButton* button) {
    // Cleared first, so the window does not keep a focus proxy that is about to be deleted.
    if (focusProxy() == button->editor())
        setFocusProxy(nullptr);
    spSQLButtons->removeAction(button->separator);
    delete button->separator;
    spSQLButtons->removeAction(button->barAction);
    m_buttons->removeButton(button);
    pages->removeWidget(button->page());
    // deleteLater defers destruction to the event loop, so a handler still running for this button
    // or page finishes first.
    button->page()->deleteLater();
    button->deleteLater();
}

void TfrmSQLEditor::deleteAllEditors() {
    const QList<TNewButton*> buttons = editorButtons();
    // Requires at least page 1, which the constructor's addEditor creates.
    TNewButton* first = buttons.first();
    if (buttons.size() > 1) {
        for (TNewButton* b : buttons.mid(1))
            removeEditor(b);
        m_rightClicked = nullptr;
        // Page 1's separator is removed and added again at the end so it follows page 1, and the
        // next new page is number 2.
        spSQLButtons->removeAction(first->separator);
        delete first->separator;
        first->editor()->clear();
        first->click();
        first->separator = spSQLButtons->addSeparator();
        m_nextEditor = 1;
    }
    first->editor()->clear();
}

void TfrmSQLEditor::updateEditCommands() {
    // Does nothing while the page stack or a current page is missing.
    TSynMemoEx* editor = pages ? activeEditor() : nullptr;
    if (!editor)
        return;
    // Select-all, find, replace and go-to need text; cut and copy need a selection; paste needs
    // text on the clipboard.
    const bool hasText = editor->length() > 0;
    const bool hasSelection = editor->hasSelection();
    const bool canPaste = !QApplication::clipboard()->text().isEmpty();
    const auto enable = [this](std::initializer_list<const char*> names, bool on) {
        for (const char* n : names)
            if (QAction* a = findChild<QAction*>(QString::fromLatin1(n)))
                a->setEnabled(on);
    };
    enable({"mnuSelectall", "mnuSelectAllpp", "mnuFind", "mnuFindpp", "mnuReplace", "mnuReplacepp", "mnuGoto",
            "mnuGotopp"},
           hasText);
    enable({"mnuCut", "mnuCutpp", "mnuCopy", "mnuCopypp"}, hasSelection);
    enable({"mnuPaste", "mnuPastepp"}, canPaste);
}

QString TfrmSQLEditor::statementText() const {
    TSynMemoEx* editor = activeEditor();
    return editor->textToRun();
}

void TfrmSQLEditor::setRunning(bool running) {
    m_running = running;
    lblRunning->setVisible(running);
    pbRunning->setVisible(running);
    // While running, only the cancel command stays enabled; running, preparing, committing and
    // rolling back are locked.
    for (const char* n : {"SpTBXItem1", "spPrepareSQL", "SpTBXItem3", "SpTBXItem2"})
        findChild<QAction*>(QString::fromLatin1(n))->setEnabled(!running);
    findChild<QAction*>(QStringLiteral("spCancelRun"))->setEnabled(running);
}

void TfrmSQLEditor::showResultsTab(bool visible) {
    pgcSQL->setTabVisible(m_resultsIndex, visible);
}

void TfrmSQLEditor::showError(const QString& message) {
    mmMessages->setPlainText(message);
}

void TfrmSQLEditor::SpTBXItem1Click() {
    // Ignored while a run is going on or before a connection is set.
    if (m_running || !m_session)
        return;
    const QString sql = statementText();
    // Nothing to run is not sent to the server (whose answer would be a syntax error).
    if (sql.trimmed().isEmpty())
        return;
    // The whole editor text, not only the statement that runs, is what the history records.
    const QString whole = activeEditor()->text();
    // The watch timer and the previous result are closed before a new transaction starts.
    m_fetchWatch->stop();
    m_dataset->close();
    try {
        // A failure to start the transaction is shown and still recorded in the history through
        // finishRun.
        m_session->startTransaction();
    } catch (const fb::Error& e) {
        showError(e.message());
        finishRun(whole);
        return;
    }
    setRunning(true);
    auto info = std::make_shared<StatementInfo>();
    // The job captures the raw session; stopRunningWork stops the runner before start or the
    // destructor replaces or frees the session.
    SqlEditorSession* session = m_session.get();
    m_runner->start([session, sql, info](core::JobContext&) { *info = session->classify(sql); },
                    [this, info, whole](const core::JobResult& r) {
                        // The completion handler runs back in the window and shows the edit tab,
                        // where the messages are.
                        pgcSQL->setCurrentWidget(tsEditar);
                        if (!r.ok) {
                            showError(r.cancelled ? core::OperationCancelled : r.error);
                            finishRun(whole);
                            return;
                        }
                        classified(*info, whole);
                    });
}

// Second stage of a run. It asks for and binds parameter values when the statement has named
// parameters, then either opens the grid's dataset for a statement with a cursor, or executes it
// in another background job and shows the returned lines.
void TfrmSQLEditor::classified(const StatementInfo& info, const QString& wholeText) {
    std::vector<fb::Value> values;
    // EXECUTE PROCEDURE texts are never given names, so the dialog is not shown for them.
    if (!info.parameters.names.isEmpty()) {
        m_parameterNames = info.parameters.names;
        QList<TValores> records;
        // Cancelling the parameter dialog clears the messages and still records the run.
        if (!askParameterValues(this, m_parameterNames, records)) {
            mmMessages->clear();
            finishRun(wholeText);
            return;
        }
        try {
            // Binding may throw fb::Error, which is shown as a message and ends the run.
            values = bindParameterValues(info.parameters, records);
        } catch (const fb::Error& e) {
            showError(e.message());
            finishRun(wholeText);
            return;
        }
    }
    if (info.hasCursor) {
        try {
            // Opens with the SQL held in info.parameters and the bound values, not with the raw
            // editor text.
            m_dataset->open(info.parameters.sql, values);
        } catch (const fb::Error& e) {
            showError(e.message());
            finishRun(wholeText);
            return;
        }
        showQueryResult(info);
        // The history is recorded as soon as the cursor opens, not when fetching ends.
        finishRun(wholeText);
        // The first rows come from the grid's own reader; the window shows the run until they are there.
        setRunning(true);
        m_fetchWatch->start();
        return;
    }
    // Shared with the background job, which fills it; the completion handler reads it.
    auto lines = std::make_shared<QStringList>();
    SqlEditorSession* session = m_session.get();
    m_runner->start(
        [session, info, values, lines](core::JobContext&) { *lines = session->execute(info, values); },
        [this, lines, wholeText](const core::JobResult& r) {
            if (r.ok) {
                mmMessages->setPlainText(lines->join(u'\n'));
                // A statement without rows hides the results tab, so finishRun leaves the export
                // command as it was.
                showResultsTab(false);
            } else {
                showError(r.cancelled ? core::OperationCancelled : r.error);
            }
            finishRun(wholeText);
        });
}

void TfrmSQLEditor::showQueryResult(const StatementInfo& info) {
    // The plan goes to the messages and the column list to the fields tab before the grid tab is
    // shown.
    mmMessages->setPlainText(info.plan);
    showResultsTab(true);
    mmCampos->setPlainText(fieldListText(m_dataset->columns()));
    pgcSQL->setCurrentWidget(tsResultados);
    m_session->setQueryShown();
}

void TfrmSQLEditor::finishRun(const QString& wholeText) {
    // Export is enabled once a run ends with the results tab visible; it is not disabled here
    // again.
    if (pgcSQL->isTabVisible(m_resultsIndex))
        findChild<QAction*>(QStringLiteral("mnuExportData"))->setEnabled(true);
    // Each finished run adds the whole editor text together with the message text shown at that
    // moment.
    m_history->add(wholeText, mmMessages->toPlainText());
    findChild<QAction*>(QStringLiteral("spSQLPrevious"))->setEnabled(true);
    findChild<QAction*>(QStringLiteral("spSQLGo"))->setEnabled(true);
    setRunning(false);
}

void TfrmSQLEditor::spPrepareSQLClick() {
    if (m_running || !m_session)
        return;
    const QString sql = statementText();
    // Nothing to run is not sent to the server (whose answer would be a syntax error).
    if (sql.trimmed().isEmpty())
        return;
    setRunning(true);
    auto plan = std::make_shared<QString>();
    SqlEditorSession* session = m_session.get();
    m_runner->start([session, sql, plan](core::JobContext&) { *plan = session->planOf(sql); },
                    [this, plan](const core::JobResult& r) {
                        // The plan on success, otherwise the error text.
                        mmMessages->setPlainText(r.ok ? *plan : r.error);
                        setRunning(false);
                    });
}

void TfrmSQLEditor::spCancelRunClick() {
    if (!m_running || !m_session)
        return;
    // While the grid is reading rows the cancel goes through cancelAny; otherwise it cancels the
    // background job's statement with cancel.
    if (m_dataset->isFetching())
        m_session->cancelAny();
    else
        m_session->cancel();
}

void TfrmSQLEditor::SpTBXItem3Click() {
    endTransaction(QStringLiteral("Confirmar transações"), QStringLiteral("Confirma transações?"), true);
}

void TfrmSQLEditor::SpTBXItem2Click() {
    endTransaction(QStringLiteral("Cancela transações"), QStringLiteral("Cancela transações?"), false);
}

void TfrmSQLEditor::endTransaction(const QString& caption, const QString& question, bool commit) {
    // Asks only while idle and connected; answering no does nothing.
    if (m_running || !m_session || !widgets::Ask::question(this, question, caption))
        return;
    // While a query's rows are shown both commands do nothing.
    if (m_session->lastRunWasQuery())
        return;
    try {
        // The result set is closed before the transaction ends.
        m_dataset->close();
        if (commit)
            m_session->commit();
        else
            m_session->rollback();
    } catch (const fb::Error& e) {
        // Errors here go to a message box, not to the messages tab.
        widgets::Ask::error(this, e.message());
    }
}

void TfrmSQLEditor::openFile() {
    const QString name =
        widgets::Ask::openFile(this, QStringLiteral("Abrir Consulta SQL"),
                               QStringLiteral("Arquivos SQL (*.sql)|*.sql|Arquivos de Texto (*.txt)|*.txt"),
                               {}, QStringLiteral("*.sql"));
    // An empty name means the user cancelled.
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        widgets::Ask::error(this, file.errorString());
        return;
    }
    // Read as UTF-8, the same encoding saveFile writes.
    activeEditor()->setText(QString::fromUtf8(file.readAll()));
}

void TfrmSQLEditor::saveFile() {
    const QString name =
        widgets::Ask::saveFile(this, QStringLiteral("Salvar Consulta SQL"),
                               QStringLiteral("Arquivos SQL (*.sql)|*.sql"), {}, QStringLiteral("*.sql"));
    if (name.isEmpty())
        return;
    QSaveFile file(name);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // step leaves the old file intact; the chain stops at the first failing step and its error is
    // shown.
    if (!file.open(QIODevice::WriteOnly) || file.write(activeEditor()->text().toUtf8()) < 0 || !file.commit())
        widgets::Ask::error(this, file.errorString());
}

void TfrmSQLEditor::historyStep(bool forward) {
    // Null when the history has no record in that direction, and then the editor is left as it is.
    const HistoryRecord* record = forward ? m_history->next() : m_history->previous();
    if (record)
        activeEditor()->setText(record->SQL);
}

// Completion never fails loudly: no session or an fb::Error gives an empty list, and while the
// attachment is busy only cached columns are offered.
QStringList TfrmSQLEditor::columnsOf(const QString& table) const {
    if (!m_session)
        return {};
    // While a statement runs the attachment is busy: offer only what was read before.
    if (m_running || m_dataset->isFetching())
        return m_session->cachedTableColumns(table);
    try {
        return m_session->tableColumns(table);
    } catch (const fb::Error&) {
        return {};
    }
}

void TfrmSQLEditor::exportData() {
    if (!pgcSQL->isTabVisible(m_resultsIndex))
        return;
    // A modal export window over the columns and rows of the current dataset.
    tables::TfrmExportData window(resultColumnDescriptors(m_dataset->columns()), m_dataset.get(), this);
    window.exec();
}

// The fetch watch stops first. The cancel matching what is running (fetching or a background job)
// is requested before the runner is stopped, so the job can end, and the dataset is closed last.
void TfrmSQLEditor::stopRunningWork() {
    m_fetchWatch->stop();
    if (m_session && m_dataset->isFetching())
        m_session->cancelAny();
    else if (m_session && m_runner->isRunning())
        m_session->cancel();
    m_runner->stop();
    m_dataset->close();
}

void TfrmSQLEditor::closeEvent(QCloseEvent* event) {
    stopRunningWork();
    // The running state is cleared so that the commands are enabled again if the window is shown
    // later.
    setRunning(false);
    QWidget::closeEvent(event);
}

// Registers this window with the shell as the SQLEditor tool. Its create function opens the
// connection, fills in any text handed over, and returns null after showing the error when
// connecting fails.
std::vector<shell::WindowEntry> TfrmSQLEditor::registrations() {
    shell::WindowEntry editor;
    editor.command = QStringLiteral("SQLEditor");
    editor.scope = shell::WindowScope::Tool;
    editor.title = QStringLiteral("Editor SQL");
    editor.formSection = QStringLiteral("frmSQLEditor");
    editor.imageIndex = widgets::icons::SqlEditorImage;
    editor.create = [](const shell::OpenRequest& request) -> QWidget* {
        const core::TItemKind& r = *request.record;
        // Held in a unique_ptr, so a failed connection frees the window before returning null.
        auto window = std::make_unique<TfrmSQLEditor>();
        try {
            // The explorer's connection of the database when it is open; else one of the editor's own.
            if (r.Database && r.Database->connected())
                window->setConnection(r.connection(), r.Database->attachment());
            else
                window->setConnection(r.connection());
        } catch (const fb::Error& e) {
            widgets::Ask::error(QApplication::activeWindow(), e.message());
            return nullptr;
        }
        // A text handed over (the query builder's) is put into the editor, and run once it shows.
        if (!request.text.isEmpty()) {
            window->activeEditor()->setText(request.text);
            if (request.run)
                QTimer::singleShot(0, window.get(), [w = window.get()] { w->SpTBXItem1Click(); });
        }
        // Ownership passes to the caller.
        return window.release();
    };
    return {editor};
}

} // namespace qm::sqltools
