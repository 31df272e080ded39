/*
 * Builds a window that runs an SQL script against one database, with an editor above and a grid
 * below that lists the errors. The tool bar and the context menu hold separate actions that share
 * one slot per command. The window connects through m_executor on its first show (the host's
 * selected record, then any handed target) or at once through openWithTarget. SpTBXItem1Click
 * hands the script to m_runner, whose thread runs the engine and posts progress and errors back to
 * the window's thread. finishRun restores the commands and reports the outcome, closing the window
 * if a close was asked for during the run.
 */
#include "sqltools/TfrmScriptExecute.h"

#include "comparer/ScriptText.h"
#include "core/BackgroundRunner.h"
#include "core/Language.h"
#include "fb/Error.h"
#include "sqltools/TfrmFindDialog.h"
#include "sqltools/TfrmGoto.h"
#include "sqltools/TfrmReplaceDialog.h"
#include "widgets/Ask.h"
#include "widgets/Icons.h"
#include "widgets/SqlTextEdit.h"
#include "widgets/TranslateForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::sqltools {

namespace {

// The untranslated title; the constructor keeps the translated one in m_caption once TranslateForm
// has run.
const QString Caption = QStringLiteral("Executor de Script");

// Matches the grid's header order; LINHA holds the editor line of an error, which the double-click
// handler reads back.
enum Column { LINHA, SCRIPT, STATUS, MESSAGE };

// Both boxes take the application's display name as their title; only the error flag picks which
// box appears.
void showMessage(QWidget* parent, const QString& text, bool error) {
    if (error)
        widgets::Ask::error(parent, text, QApplication::applicationDisplayName());
    else
        widgets::Ask::message(parent, text, QApplication::applicationDisplayName());
}

// Filters are "description|pattern" pairs: saving offers only .sql, opening also .txt, and "sql"
// is the default extension; callers treat an empty result as a cancelled dialog.
QString chooseFile(QWidget* parent, bool save) {
    if (save)
        return widgets::Ask::saveFile(parent, QStringLiteral("Salvar Script SQL"),
                                      QStringLiteral("Arquivos SQL (*.sql)|*.sql"), {},
                                      QStringLiteral("sql"));
    return widgets::Ask::openFile(
        parent, QStringLiteral("Abrir Script SQL"),
        QStringLiteral("Arquivos SQL (*.sql)|*.sql|Arquivos de Texto (*.txt)|*.txt"), {},
        QStringLiteral("sql"));
}

} // namespace

// Every action is owned by the window, but only actions with a shortcut are added to it;
// WidgetWithChildrenShortcut makes a shortcut fire only while focus is inside this window. Actions
// without a shortcut just sit in menus.
QAction* TfrmScriptExecute::command(const QString& name, const QString& text, const QKeySequence& shortcut) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    return action;
}

TfrmScriptExecute::TfrmScriptExecute(QWidget* parent)
    : QWidget(parent), m_runner(new core::BackgroundRunner(this)) {
    setObjectName(QStringLiteral("frmScriptExecute"));
    setWindowTitle(Caption);

    FindText1 = new TFindText(this);
    FindText1->setObjectName(QStringLiteral("FindText1"));
    ReplaceText1 = new TReplaceText(this);
    ReplaceText1->setObjectName(QStringLiteral("ReplaceText1"));
    SpTBXItem1 = command(QStringLiteral("SpTBXItem1"), QString(), QKeySequence(Qt::Key_F9));
    SpTBXItem1->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    // Stops a long run before its next statement.
    SpTBXItemStop = command(QStringLiteral("SpTBXItemStop"), QStringLiteral("Cancelar"), {});
    SpTBXItemStop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    // Stays disabled while idle: SpTBXItem1Click enables it when a run starts and finishRun
    // disables it again.
    SpTBXItemStop->setEnabled(false);
    mnuOpen = command(QStringLiteral("mnuOpen"), QStringLiteral("Abrir"), QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuOpen->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    mnuSave = command(QStringLiteral("mnuSave"), QString(), QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    mnuCut =
        command(QStringLiteral("mnuCut"), QStringLiteral("Recortar"), QKeySequence(Qt::CTRL | Qt::Key_X));
    mnuCopy =
        command(QStringLiteral("mnuCopy"), QStringLiteral("Copiar"), QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuPaste =
        command(QStringLiteral("mnuPaste"), QStringLiteral("Colar"), QKeySequence(Qt::CTRL | Qt::Key_V));
    mnuSelectAll = command(QStringLiteral("mnuSelectAll"), QStringLiteral("Selecionar Tudo"),
                           QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuFind =
        command(QStringLiteral("mnuFind"), QStringLiteral("Procurar"), QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuReplace = command(QStringLiteral("mnuReplace"), QStringLiteral("Substituir"),
                         QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuGoto =
        command(QStringLiteral("mnuGoto"), QStringLiteral("Ir para..."), QKeySequence(Qt::CTRL | Qt::Key_G));
    // The context menu's items run the same commands; the shortcuts belong to the tool bar's.
    mnuOpenpp = command(QStringLiteral("mnuOpenpp"), QStringLiteral("Abrir Arquivo"), {});
    mnuSavepp = command(QStringLiteral("mnuSavepp"), QStringLiteral("Salvar para Arquivo"), {});
    mnuCutpp = command(QStringLiteral("mnuCutpp"), QStringLiteral("Recortar"), {});
    mnuCopypp = command(QStringLiteral("mnuCopypp"), QStringLiteral("Copiar"), {});
    mnuPastepp = command(QStringLiteral("mnuPastepp"), QStringLiteral("Colar"), {});
    mnuSelectAllpp = command(QStringLiteral("mnuSelectAllpp"), QStringLiteral("Selecionar Tudo"), {});
    mnuFindpp = command(QStringLiteral("mnuFindpp"), QStringLiteral("Procurar"), {});
    mnuReplacepp = command(QStringLiteral("mnuReplacepp"), QStringLiteral("Substituir"), {});
    mnuGotopp = command(QStringLiteral("mnuGotopp"), QStringLiteral("Ir para..."), {});

    SpTBXToolbar1 = new QToolBar(this);
    SpTBXToolbar1->setObjectName(QStringLiteral("SpTBXToolbar1"));
    SpTBXToolbar1->addAction(SpTBXItem1);
    SpTBXToolbar1->addAction(SpTBXItemStop);
    SpTBXToolbar1->addAction(mnuOpen);
    SpTBXToolbar1->addAction(mnuSave);
    subEdit = new QMenu(QStringLiteral("Editar"), this);
    subEdit->setObjectName(QStringLiteral("subEdit"));
    subEdit->addActions({mnuCut, mnuCopy, mnuPaste, mnuSelectAll});
    subEdit->addSeparator();
    subEdit->addActions({mnuFind, mnuReplace, mnuGoto});
    // A tool bar takes no submenu directly, so the Edit menu hangs off an instant-popup tool
    // button.
    auto* editButton = new QToolButton(SpTBXToolbar1);
    editButton->setText(subEdit->title());
    editButton->setMenu(subEdit);
    editButton->setPopupMode(QToolButton::InstantPopup);
    SpTBXToolbar1->addWidget(editButton);

    SpTBXPopupMenu1 = new QMenu(this);
    SpTBXPopupMenu1->setObjectName(QStringLiteral("SpTBXPopupMenu1"));
    SpTBXPopupMenu1->addActions({mnuOpenpp, mnuSavepp});
    SpTBXPopupMenu1->addSeparator();
    SpTBXPopupMenu1->addActions({mnuCutpp, mnuCopypp, mnuPastepp, mnuSelectAllpp});
    SpTBXPopupMenu1->addSeparator();
    SpTBXPopupMenu1->addActions({mnuFindpp, mnuReplacepp, mnuGotopp});

    synSQL = new widgets::SqlTextEdit(this);
    synSQL->setObjectName(QStringLiteral("synSQL"));
    synSQL->setTableNamesUnderlined(true);
    // The editor's own menu is replaced; the request position is widget-local, hence the
    // mapToGlobal before popup.
    synSQL->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(synSQL, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { SpTBXPopupMenu1->popup(synSQL->mapToGlobal(pos)); });

    // Starts with no rows; sqlExecScriptErrorMessage appends one row per error.
    jvScript = new QStandardItemModel(0, 4, this);
    jvScript->setObjectName(QStringLiteral("jvScript"));
    jvScript->setHorizontalHeaderLabels({QStringLiteral("LINHA"), QStringLiteral("SCRIPT"),
                                         QStringLiteral("STATUS"), QStringLiteral("Mensagem")});
    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(jvScript);
    // Only the message column stays visible; LINHA is still read by cxGrid1DblClick even though
    // hidden.
    for (int c : {LINHA, SCRIPT, STATUS})
        cxGrid1->setColumnHidden(c, true);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setWordWrap(true);
    cxGrid1->verticalHeader()->hide();
    // With word wrap on, each row grows to the height of its wrapped message.
    cxGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    connect(cxGrid1, &QTableView::doubleClicked, this, [this] { cxGrid1DblClick(); });

    pgResults = new QTabWidget(this);
    pgResults->setObjectName(QStringLiteral("pgResults"));
    pgResults->addTab(cxGrid1, QStringLiteral("Resultados"));

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(synSQL);
    splitter->addWidget(pgResults);
    // Stretch 3 against 1 gives the editor about three quarters of any extra height.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setTextVisible(false);
    // A thin bar without text, shown only while a run is on.
    pbProgress->setMaximumHeight(6);
    pbProgress->hide();

    pnlVerifyWarning = new QFrame(this);
    pnlVerifyWarning->setObjectName(QStringLiteral("pnlVerifyWarning"));
    pnlVerifyWarning->setAutoFillBackground(true);
    QPalette warningColours = pnlVerifyWarning->palette();
    warningColours.setColor(QPalette::Window, QColor(255, 236, 179));
    warningColours.setColor(QPalette::WindowText, QColor(102, 60, 0));
    pnlVerifyWarning->setPalette(warningColours);
    lblVerifyWarning =
        new QLabel(QStringLiteral("Atenção: a verificação deste script numa cópia da base de "
                                  "dados alvo encontrou problemas. Revise-o antes de executá-lo."),
                   pnlVerifyWarning);
    lblVerifyWarning->setObjectName(QStringLiteral("lblVerifyWarning"));
    lblVerifyWarning->setWordWrap(true);
    QFont bold = lblVerifyWarning->font();
    bold.setBold(true);
    lblVerifyWarning->setFont(bold);
    lblVerifyDetails = new QLabel(pnlVerifyWarning);
    lblVerifyDetails->setObjectName(QStringLiteral("lblVerifyDetails"));
    lblVerifyDetails->setWordWrap(true);
    lblVerifyDetails->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* warningLayout = new QHBoxLayout(pnlVerifyWarning);
    auto* warningIcon = new QLabel(pnlVerifyWarning);
    warningIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    warningIcon->setAlignment(Qt::AlignTop);
    warningLayout->addWidget(warningIcon);
    auto* warningTexts = new QVBoxLayout;
    warningTexts->addWidget(lblVerifyWarning);
    warningTexts->addWidget(lblVerifyDetails);
    warningLayout->addLayout(warningTexts, 1);
    // Hidden until setVerificationWarning receives non-empty details.
    pnlVerifyWarning->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(SpTBXToolbar1);
    layout->addWidget(pnlVerifyWarning);
    layout->addWidget(pbProgress);
    layout->addWidget(splitter);

    connect(SpTBXItem1, &QAction::triggered, this, &TfrmScriptExecute::SpTBXItem1Click);
    // Stop goes straight to the runner; the cancel handler set inside the job passes it on to the
    // engine.
    connect(SpTBXItemStop, &QAction::triggered, m_runner, &core::BackgroundRunner::cancel);
    for (QAction* a : {mnuOpen, mnuOpenpp})
        connect(a, &QAction::triggered, this, &TfrmScriptExecute::mnuOpenClick);
    for (QAction* a : {mnuSave, mnuSavepp})
        connect(a, &QAction::triggered, this, &TfrmScriptExecute::mnuSaveClick);
    for (QAction* a : {mnuCut, mnuCutpp})
        connect(a, &QAction::triggered, synSQL, &QsciScintilla::cut);
    for (QAction* a : {mnuCopy, mnuCopypp})
        connect(a, &QAction::triggered, synSQL, &QsciScintilla::copy);
    for (QAction* a : {mnuPaste, mnuPastepp})
        connect(a, &QAction::triggered, synSQL, &QsciScintilla::paste);
    for (QAction* a : {mnuSelectAll, mnuSelectAllpp})
        connect(a, &QAction::triggered, synSQL, [this] { synSQL->selectAll(true); });
    for (QAction* a : {mnuFind, mnuFindpp})
        connect(a, &QAction::triggered, this, &TfrmScriptExecute::mnuFindClick);
    for (QAction* a : {mnuReplace, mnuReplacepp})
        connect(a, &QAction::triggered, this, &TfrmScriptExecute::mnuReplaceClick);
    for (QAction* a : {mnuGoto, mnuGotopp})
        connect(a, &QAction::triggered, this, &TfrmScriptExecute::mnuGotoClick);

    // The editing commands follow the text, the selection and the clipboard.
    connect(synSQL, &QsciScintilla::textChanged, this, &TfrmScriptExecute::updateCommands);
    connect(synSQL, &QsciScintilla::selectionChanged, this, &TfrmScriptExecute::updateCommands);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TfrmScriptExecute::updateCommands);
    // Sets the starting state: with no text, select-all, find, replace and go-to begin disabled.
    updateCommands();
    // Typing right after the window opens goes into the script.
    setFocusProxy(synSQL);
    synSQL->setFocus();
    widgets::TranslateForm(this, core::lang().LanguageFile);
    // Read after translation, so a run's title suffix is appended to the translated caption.
    m_caption = windowTitle();
}

TfrmScriptExecute::~TfrmScriptExecute() {
    // A run uses the engine and the connection: it ends before they go.
    m_runner->stop();
    // disconnect can throw fb::Error, and an exception leaving a destructor would end the program,
    // so it is caught here.
    try {
        m_executor.disconnect();
    } catch (const fb::Error&) {
        // The window goes away all the same.
    }
}

void TfrmScriptExecute::setScript(const QString& text) {
    synSQL->setText(text);
}

// Connects now and also keeps the target in m_handed, so the first show, which may connect to the
// selected record first, ends connected to this target again.
void TfrmScriptExecute::openWithTarget(const QString& text, const core::ConnectionValues& target) {
    setScript(text);
    m_handed = target;
    connectTo(target);
}

// An empty string hides the panel; registrations always passes the request's warning, so a request
// without one opens with the panel hidden.
void TfrmScriptExecute::setVerificationWarning(const QString& details) {
    lblVerifyDetails->setText(details);
    pnlVerifyWarning->setVisible(!details.isEmpty());
}

// m_shown makes FormShow run only on the first show, so showing the window again does not
// reconnect it.
void TfrmScriptExecute::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmScriptExecute::closeEvent(QCloseEvent* event) {
    // The run still uses the window and its connection: it stops before its next statement and the
    // window closes once it has.
    if (isRunning()) {
        m_closeAfterRun = true;
        m_runner->cancel();
        // Ignoring keeps the window open; finishRun sees m_closeAfterRun and closes it when the
        // run has ended.
        event->ignore();
    } else {
        QWidget::closeEvent(event);
    }
}

// Each connectTo runs in turn, so when both a selected record and a handed target exist, the
// handed target is connected last.
void TfrmScriptExecute::FormShow() {
    if (const shell::WindowHost* host = shell::WindowHost::instance())
        if (const core::TItemKind* selected = host->selectedRecord())
            connectTo(selected->connection());
    // The database the opener handed (the comparer's target) wins over the selected node's.
    if (m_handed)
        connectTo(*m_handed);
}

// A failure shows an error box and is not rethrown; the editor's object names, used for
// underlining table names, change only after a successful connect.
void TfrmScriptExecute::connectTo(const core::ConnectionValues& connection) {
    try {
        m_executor.connect(connection.location(), connection.userName, connection.password);
        synSQL->setObjectNames(m_executor.objectNames());
    } catch (const fb::Error& e) {
        showMessage(this, e.message(), true);
    }
}

// Paste needs clipboard text that is not empty: a clipboard holding only an image, or empty text,
// disables both paste actions.
void TfrmScriptExecute::updateCommands() {
    const bool hasText = synSQL->length() > 0;
    const bool hasSelection = synSQL->hasSelection();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    const bool canPaste = clip && clip->hasText() && !clip->text().isEmpty();
    for (QAction* a :
         {mnuSelectAll, mnuSelectAllpp, mnuFind, mnuFindpp, mnuReplace, mnuReplacepp, mnuGoto, mnuGotopp})
        a->setEnabled(hasText);
    for (QAction* a : {mnuCut, mnuCutpp, mnuCopy, mnuCopypp})
        a->setEnabled(hasSelection);
    for (QAction* a : {mnuPaste, mnuPastepp})
        a->setEnabled(canPaste);
}

// Returns silently while a run is on or the editor is empty; otherwise the previous run's error
// rows are cleared first.
void TfrmScriptExecute::SpTBXItem1Click() {
    if (isRunning() || synSQL->text().isEmpty())
        return;
    jvScript->removeRows(0, jvScript->rowCount());
    QString script;
    m_runLineOffset = 0;
    if (synSQL->hasSelection()) {
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        synSQL->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        m_runLineOffset = lineFrom;
        script = synSQL->selectedText();
    } else {
        script = synSQL->text();
    }
    // A selection or text of only whitespace starts nothing, though the old error rows are already
    // gone.
    if (script.trimmed().isEmpty())
        return;
    // Reset here and set by sqlExecScriptErrorMessage; finishRun reads it to choose its message.
    m_errorFlag = false;
    setWindowTitle(m_caption + QStringLiteral(" - [EXECUTANDO SCRIPT]"));
    SpTBXItem1->setEnabled(false);
    SpTBXItemStop->setEnabled(true);
    pbProgress->setValue(0);
    pbProgress->show();
    // The engine works on the runner's thread; what it reports reaches the window through the runner.
    m_runner->start(
        [this, script](core::JobContext& job) {
            comparer::TIBSQLExec& engine = m_executor.engine();
            // The engine belongs to m_executor, which the window owns; the destructor stops the
            // runner before disconnecting, so this reference outlives the job.
            job.setCancelHandler([&engine] { engine.Cancel(); });
            // Called on the runner's thread, so the widget is touched only inside the posted
            // lambda; max(maximum, 1) keeps the range from being 0 to 0, which a QProgressBar
            // shows as a busy indicator.
            engine.OnProgressUpdate = [&job, this](int position, int maximum) {
                job.post([this, position, maximum] {
                    pbProgress->setRange(0, std::max(maximum, 1));
                    pbProgress->setValue(position);
                });
            };
            // The error is captured by value in the posted lambda, since the reference passed here
            // is not kept past the call.
            m_executor.run(script, [&job, this](const ScriptError& error) {
                job.post([this, error] { sqlExecScriptErrorMessage(error); });
            });
            // Cleared because the callback captures this job by reference and must not be called
            // once the job has ended.
            engine.OnProgressUpdate = nullptr;
        },
        [this](const core::JobResult&) { finishRun(); });
}

void TfrmScriptExecute::finishRun() {
    SpTBXItem1->setEnabled(true);
    SpTBXItemStop->setEnabled(false);
    pbProgress->hide();
    // A script without a statement ran nothing: that is no success to report.
    const bool ranNothing = !m_errorFlag && m_executor.engine().Count() == 0;
    if (!ranNothing)
        showMessage(this,
                    m_errorFlag ? QStringLiteral("Script executado com erros!")
                                : QStringLiteral("Script executado com sucesso!"),
                    false);
    setWindowTitle(m_caption);
    // Set only by closeEvent, which cancelled the run in order to close.
    if (m_closeAfterRun) {
        // Inside the main window's sub-window, that frame closes (and frees the window with it).
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            frame->close();
        else
            close();
    }
}

// The runner alone holds the running state; the window keeps no separate flag.
bool TfrmScriptExecute::isRunning() const {
    return m_runner->isRunning();
}

void TfrmScriptExecute::sqlExecScriptErrorMessage(const ScriptError& error) {
    m_errorFlag = true;
    QList<QStandardItem*> row;
    auto* line = new QStandardItem;
    // A line of zero or less leaves the cell empty, and the double-click handler then ignores that
    // row.
    if (error.line > 0)
        line->setData(error.line + m_runLineOffset, Qt::DisplayRole);
    // The STATUS cell stays empty; statement and message are cut to 5000 characters each so one
    // huge statement cannot swell a row.
    row << line << new QStandardItem(error.script.left(5000)) << new QStandardItem
        << new QStandardItem(error.message.left(5000));
    jvScript->appendRow(row);
}

void TfrmScriptExecute::cxGrid1DblClick() {
    const QModelIndex current = cxGrid1->currentIndex();
    if (!current.isValid())
        return;
    // An empty LINHA cell converts to 0, so rows without a line are skipped.
    const int line = jvScript->item(current.row(), LINHA)->data(Qt::DisplayRole).toInt();
    if (line <= 0)
        return;
    // Grid lines count from 1, the editor's positions from 0.
    synSQL->setCursorPosition(line - 1, 0);
    synSQL->ensureLineVisible(line - 1);
    synSQL->setFocus();
}

void TfrmScriptExecute::mnuOpenClick() {
    const QString name = chooseFile(this, false);
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        showMessage(this, file.errorString(), true);
        return;
    }
    // UTF-8, else the set its SET NAMES names; what cannot be read is not guessed at.
    const QByteArray bytes = file.readAll();
    QString text;
    QString charset;
    comparer::ScriptDecodeError error;
    // On a decode failure the editor text, the charset and the script file name all stay as they
    // were.
    if (!comparer::readScriptText(bytes, {}, {}, text, charset, error)) {
        showMessage(this, name + QStringLiteral(": ") + error.text(), true);
        return;
    }
    synSQL->setText(text);
    // Kept so that mnuSaveClick writes the text back in the same character set.
    m_fileCharset = charset;
    // Files the script names (INPUT, SET BLOBFILE) are found beside it.
    m_executor.engine().ScriptFileName = name;
}

void TfrmScriptExecute::mnuSaveClick() {
    const QString name = chooseFile(this, true);
    if (name.isEmpty())
        return;
    // Written in the character set it was read in.
    const QString text = synSQL->text();
    QByteArray bytes;
    comparer::ScriptDecodeError error;
    if (!comparer::encodeScript(text, m_fileCharset, bytes, error)) {
        showMessage(this, error.text(), true);
        return;
    }
    QFile file(name);
    // Opening, writing or flushing can each fail; whichever does is reported through the file's
    // errorString and the file name is not kept.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) < 0 || !file.flush()) {
        showMessage(this, file.errorString(), true);
        return;
    }
    // Saving under a new name moves the base for files the script names to that file's folder.
    m_executor.engine().ScriptFileName = name;
}

// Search, replace and go-to use the SQL editor's dialogs: search next, case option, replace with prompt.
void TfrmScriptExecute::mnuFindClick() {
    // The dialogs are bound to this editor on each use before Execute.
    FindText1->setSynMemo(synSQL);
    FindText1->Execute();
}

void TfrmScriptExecute::mnuReplaceClick() {
    ReplaceText1->setSynMemo(synSQL);
    ReplaceText1->Execute();
}

void TfrmScriptExecute::mnuGotoClick() {
    // A modal dialog on the stack, gone once it closes.
    TfrmGoto dialog(synSQL, this);
    dialog.exec();
}

// Returns one entry; needing nothing, it opens without a selected database and connects at first
// show if the host has a selected record.
std::vector<shell::WindowEntry> TfrmScriptExecute::registrations() {
    shell::WindowEntry executor;
    executor.command = QStringLiteral("ScriptExecutor");
    executor.scope = shell::WindowScope::Tool;
    executor.needs = shell::WindowEntry::Needs::Nothing;
    executor.imageIndex = widgets::icons::ScriptImage;
    executor.create = [](const shell::OpenRequest& request) -> QWidget* {
        auto* window = new TfrmScriptExecute;
        // With a target, both text and connection are handed on; otherwise only text that is not
        // empty is placed in the editor.
        if (request.target)
            window->openWithTarget(request.text, *request.target);
        else if (!request.text.isEmpty())
            window->setScript(request.text);
        window->setVerificationWarning(request.warning);
        return window;
    };
    return {executor};
}

} // namespace qm::sqltools
