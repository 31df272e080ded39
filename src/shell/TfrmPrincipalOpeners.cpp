// The openers of the explorer's windows: object, per-database, creation and tool windows, and the
// routing of the tools' questions to Ask.
#include "shell/TfrmPrincipal.h"
#include "tables/TfrmBaseTableWnd.h"

#include "comparer/TfrmDatabaseComp.h"
#include "core/GridSettings.h"
#include "core/IniFile.h"
#include "core/Language.h"
#include "core/ProgramHome.h"
#include "ddl/TfrmExecuteScript.h"
#include "fb/Error.h"
#include "shell/ExplorerCategories.h"
#include "shell/ObjectActions.h"
#include "sqltools/TfrmPrompt.h"
#include "sqltools/TfrmSQLEditor.h"
#include "sqltools/TfrmScriptExecute.h"
#include "widgets/Ask.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>

namespace qm {

namespace {

// Finds the explorer category by its text and returns its image index; a text that matches no
// category gives 0.
int imageIndexOf(const QString& categoryText) {
    const ExplorerCategory* c = findCategory(categoryText);
    return c ? c->imageIndex : 0;
}

// The settings and messages the data grids read: "Config.ini" of the program home and the messages
// file of the current language.
class ProgramGridEnvironment : public core::GridEnvironment {
public:
    // Builds an IniFile on the program home's config path at each call instead of holding one, so
    // every lookup uses the path as it stands when the grid asks.
    QString setting(const QString& section, const QString& key) const override {
        return IniFile(home::configPath()).value(section, key);
    }
    // Passes the number straight to the current language's ReadMessage.
    QString message(int number) const override { return lang().ReadMessage(number); }
};

// "Planilha do Excel (*.xlsx)" as Ask's "description|mask" filter.
QString askFilter(const QString& qtFilter) {
    // The first parenthesised group becomes the mask, and the whole Qt filter stays as the
    // description. "Planilha do Excel (*.xlsx)" gives "Planilha do Excel (*.xlsx)|*.xlsx", while a
    // filter with no parentheses, such as "Texto", gives "Texto|*".
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(([^)]*)\\)")).match(qtFilter);
    return qtFilter + u'|' + (m.hasMatch() ? m.captured(1) : QStringLiteral("*"));
}

// Dialogs are parented to whichever top-level window of the application is active when they are
// raised. This can be a tool window rather than the main one, or null when no window of the
// application is active.
QWidget* activeWindow() {
    return QApplication::activeWindow();
}

// Message boxes take their title from the application's display name.
QString programTitle() {
    return QApplication::applicationDisplayName();
}

// The field order follows sqltools::SqlEditorConnection. The client library comes from the
// record's Database object when it has one, else from the record's own ClientLibrary.
sqltools::SqlEditorConnection sqlEditorConnection(const TItemKind& r) {
    return {r.DatabaseName,
            r.ServerName,
            r.UserName,
            r.Password,
            r.Database ? r.Database->LibraryName() : r.ClientLibrary,
            r.ConnectionName};
}

// Openers get a record pointer that may be null; with no record the editor has no connection to
// take, so nothing opens.
void openSqlEditor(TfrmPrincipal& main, const TItemKind* r) {
    if (r)
        main.OpenSqlEditor(*r);
}

// The record is ignored: the executor opens with no script or target and reads the explorer's
// selection only for its database id.
void openScriptExecutor(TfrmPrincipal& main, const TItemKind*) {
    main.OpenScriptExecutor();
}

} // namespace

// Installs the hooks through which the DDL, prompt, script and grid tools reach Ask, then
// registers the tool commands. The hooks and grid defaults are set for the whole process, so tools
// that ask afterwards share this routing.
void TfrmPrincipal::InstallToolWiring() {
    ddl::setRunDdlErrorDisplay([](const QString& message) { Ask::error(activeWindow(), message); });

    sqltools::PromptHooks hooks;
    // The hook receives the caption and then the text, while Ask::question takes the text and then
    // the caption, so the two are swapped here.
    hooks.askYesNo = [](const QString& caption, const QString& text) {
        return Ask::question(activeWindow(), text, caption);
    };
    hooks.showError = [](const QString& text) { Ask::error(activeWindow(), text); };
    hooks.showMessage = [](const QString& text) { Ask::message(activeWindow(), text, programTitle()); };
    // Both file hooks pass the filter through unchanged with no start directory, and hand the
    // suffix to Ask as given.
    hooks.openFileName = [](const QString& title, const QString& filter, const QString& suffix) {
        return Ask::openFile(activeWindow(), title, filter, {}, suffix);
    };
    hooks.saveFileName = [](const QString& title, const QString& filter, const QString& suffix) {
        return Ask::saveFile(activeWindow(), title, filter, {}, suffix);
    };
    sqltools::setPromptHooks(std::move(hooks));

    // The error flag picks Ask::error or Ask::message; both carry the program title.
    sqltools::TfrmScriptExecute::setMessageDisplay([](const QString& text, bool error) {
        if (error)
            Ask::error(activeWindow(), text, programTitle());
        else
            Ask::message(activeWindow(), text, programTitle());
    });
    // Saving offers only SQL files, while opening also offers text files. Both filters are already
    // in Ask's "description|mask" form, so they skip askFilter, and "sql" is the suffix either
    // way.
    sqltools::TfrmScriptExecute::setFileChooser([](QWidget* parent, bool save) {
        if (save)
            return Ask::saveFile(parent, QStringLiteral("Salvar Script SQL"),
                                 QStringLiteral("Arquivos SQL (*.sql)|*.sql"), {}, QStringLiteral("sql"));
        return Ask::openFile(parent, QStringLiteral("Abrir Script SQL"),
                             QStringLiteral("Arquivos SQL (*.sql)|*.sql|Arquivos de Texto (*.txt)|*.txt"), {},
                             QStringLiteral("sql"));
    });
    // The provider reads the explorer's selection when the executor calls it, not when it is
    // installed. No main window or no selected record gives std::nullopt.
    sqltools::TfrmScriptExecute::setSelectedDatabaseProvider(
        []() -> std::optional<sqltools::ScriptConnection> {
            TfrmPrincipal* main = instance();
            const TItemKind* r = main ? main->selectedRecord() : nullptr;
            if (!r)
                return std::nullopt;
            return sqltools::ScriptConnection{r->location(), r->UserName, r->Password};
        });

    // Static so that the pointer stored in the grid defaults stays valid for the life of the
    // program.
    static const ProgramGridEnvironment gridEnvironment;
    widgets::DataGrid::Defaults grid;
    // Grids pass Qt-style filters, which askFilter turns into Ask's form.
    grid.askSaveFileName = [](const QString& title, const QString& filter, const QString& suffix) {
        return Ask::saveFile(activeWindow(), title, askFilter(filter), {}, suffix);
    };
    grid.showMessage = [](const QString& text) { Ask::message(activeWindow(), text, programTitle()); };
    grid.showError = [](const QString& text) { Ask::error(activeWindow(), text); };
    grid.environment = &gridEnvironment;
    widgets::DataGrid::setDefaults(std::move(grid));

    // These are registered under these command names; the table windows' openers are registered by
    // registerTableOpeners.
    registerOpener(QStringLiteral("SQLEditor"), openSqlEditor);
    registerOpener(QStringLiteral("ScriptExecutor"), openScriptExecutor);
    registerOpener(QStringLiteral("DatabaseComparer"), comparer::openDatabaseComparer);
    registerTableOpeners();
}

// Reuses the explorer's attachment when the record's database is connected; otherwise the editor
// connects on its own. If setConnection throws fb::Error, the editor is deleted before it is ever
// shown, the message goes to Ask over the main window, and the caller gets nullptr.
sqltools::TfrmSQLEditor* TfrmPrincipal::OpenSqlEditor(const TItemKind& r) {
    // One environment serves every SQL editor; it is static for the same reason as the grid
    // defaults' one.
    static const ProgramGridEnvironment environment;
    auto* editor = new sqltools::TfrmSQLEditor;
    try {
        // The explorer's connection of the database when it is open; else one of the editor's own.
        if (r.Database && r.Database->connected())
            editor->setConnection(sqlEditorConnection(r), r.Database->attachment());
        else
            editor->setConnection(sqlEditorConnection(r));
    } catch (const fb::Error& e) {
        // Deleted by hand because the editor is not yet in the MDI area; delete-on-close is only
        // set later, by OpenChildWindow.
        delete editor;
        Ask::error(this, e.message());
        return nullptr;
    }
    editor->setGridEnvironment(&environment);
    const QString title = QStringLiteral("Editor SQL");
    const QString section = QStringLiteral("frmSQLEditor");
    // The window title includes the record through toolWindowCaption, while the bar button gets
    // the plain title and image 0. Each call makes a new editor; none is reused.
    editor->setWindowTitle(actions::toolWindowCaption(title, section, r));
    OpenChildWindow(editor, actions::windowTitle(title, section), 0, r.databaseId());
    return editor;
}

// A target wins over the script: openWithTarget gets the script even when it is empty. Without a
// target, a non-empty script is loaded and an empty one leaves the executor blank.
sqltools::TfrmScriptExecute* TfrmPrincipal::OpenScriptExecutor(const QString& script,
                                                               const sqltools::ScriptConnection* target) {
    auto* executor = new sqltools::TfrmScriptExecute;
    const TItemKind* r = selectedRecord();
    if (target)
        executor->openWithTarget(script, *target);
    else if (!script.isEmpty())
        executor->setScript(script);
    // The window is tied to the selected record's database, or to id 0 when nothing is selected.
    // Its button shows the title the executor has after setup.
    OpenChildWindow(executor, executor->windowTitle(), 0, r ? r->databaseId() : 0);
    return executor;
}

// Registers a command that makes a new tool window on every call, with no search for an open one.
// A null record, or a factory that returns null, opens nothing.
void TfrmPrincipal::registerToolWindow(const QString& command, const QString& portugueseTitle,
                                       const QString& formSection, WindowFactory create) {
    registerOpener(command, [portugueseTitle, formSection, create](TfrmPrincipal& main, const TItemKind* r) {
        if (!r)
            return;
        QWidget* form = create(*r);
        if (!form)
            return;
        form->setWindowTitle(actions::toolWindowCaption(portugueseTitle, formSection, *r));
        main.OpenChildWindow(form, actions::windowTitle(portugueseTitle, formSection), 0, r->databaseId());
    });
}

void TfrmPrincipal::registerDatabaseInfo(DialogRunner run) {
    // The runner is called only when a record is given, and receives the main window and that
    // record.
    registerOpener(QStringLiteral("DatabaseInfo"), [run](TfrmPrincipal& main, const TItemKind* r) {
        if (r)
            run(main, *r);
    });
}

void TfrmPrincipal::registerBackup(DialogRunner run) {
    // The passed record is ignored in favour of the tree. An empty tree does nothing, and when
    // nothing is selected the first top-level item is selected first. The runner still does not
    // run if that item yields no record.
    registerOpener(QStringLiteral("Backup"), [run](TfrmPrincipal& main, const TItemKind*) {
        if (main.m_tree->topLevelItemCount() == 0)
            return;
        if (!main.selectedRecord())
            main.m_tree->setCurrentItem(main.m_tree->topLevelItem(0));
        if (const TItemKind* r = main.selectedRecord())
            run(main, *r);
    });
}

// --- object windows ---------------------------------------------------------------------------------

void TfrmPrincipal::registerObjectWindow(const QString& categoryText, const QString& portugueseTitle,
                                         const QString& formSection, WindowFactory create) {
    // Commands are named "Open:" plus the category text, and only records for which isObject holds
    // open a window.
    registerOpener(QStringLiteral("Open:") + categoryText,
                   [portugueseTitle, formSection, create](TfrmPrincipal& main, const TItemKind* r) {
                       if (r && r->isObject())
                           main.OpenObjectWindow(*r, portugueseTitle, formSection, create);
                   });
}

// The caption joins the form's title with the record, so there is one window per object: an open
// window with exactly that caption is activated and returned instead of making a second one. A
// null factory result gives nullptr. The button shows the object name with the icon of the
// record's kind.
QWidget* TfrmPrincipal::OpenObjectWindow(const TItemKind& record, const QString& portugueseTitle,
                                         const QString& formSection, const WindowFactory& create) {
    const QString caption =
        actions::objectWindowCaption(actions::windowTitle(portugueseTitle, formSection), record);
    if (QWidget* open = FindChildWindow(caption)) {
        activateForm(open);
        return open;
    }
    QWidget* form = create(record);
    if (!form)
        return nullptr;
    form->setWindowTitle(caption);
    OpenChildWindow(form, record.ObjectName, imageIndexOf(record.Kind), record.databaseId());
    return form;
}

// --- per-database windows ---------------------------------------------------------------------------

QWidget* TfrmPrincipal::OpenDatabaseWindow(const TItemKind& record, const QString& caption,
                                           const QString& buttonText, const WindowFactory& create,
                                           bool* created) {
    // created is cleared first and set only when a new window is made. An open window with the
    // caption is returned as it is, without activation, so callers show it themselves.
    if (created)
        *created = false;
    if (QWidget* open = FindChildWindow(caption))
        return open;
    QWidget* form = create(record);
    if (!form)
        return nullptr;
    form->setWindowTitle(caption);
    OpenChildWindow(form, buttonText, imageIndexOf(record.Kind), record.databaseId());
    if (created)
        *created = true;
    return form;
}

// Walks from the newest entry backwards and returns the first one that is not null, or nullptr
// when there is none.
QWidget* TfrmPrincipal::lastGeneratorsWindow() const {
    for (qsizetype i = m_generatorWindows.size() - 1; i >= 0; --i)
        if (m_generatorWindows[i])
            return m_generatorWindows[i];
    return nullptr;
}

// Registers "Open:" and "New:" commands for the category, and for the generators category also
// "Edit:Geradores". The generators and indexes flags are fixed once, per registration.
void TfrmPrincipal::registerDatabaseWindow(DatabaseWindow w) {
    const bool generators = w.categoryText == kind::Geradores;
    const bool indexes = w.categoryText == kind::Indices;
    // Finds or creates the window of the node's database; a generators window is remembered for
    // "Editar Gerador".
    auto target = [w, generators](TfrmPrincipal& main, const TItemKind& r,
                                  const QString& newCaption) -> QWidget* {
        // Windows are found by the database caption. A given newCaption titles only a window made
        // here; a window that is found keeps its title.
        const QString title = actions::windowTitle(w.portugueseTitle, w.formSection);
        const QString caption = actions::databaseWindowCaption(title, r);
        QWidget* form = main.FindChildWindow(caption);
        if (!form) {
            form = w.create(r);
            if (!form)
                return nullptr;
            form->setWindowTitle(newCaption.isEmpty() ? caption : newCaption);
            // The bar button shows the plain title, and the icon is the category's rather than the
            // record's.
            main.OpenChildWindow(form, title, imageIndexOf(w.categoryText), r.databaseId());
            // Remembered so that "Edit:Geradores" can reuse the window.
            if (generators)
                main.m_generatorWindows << form;
        }
        return form;
    };
    // Generators windows are shown without being activated; windows of every other kind are
    // activated as well.
    auto present = [generators](TfrmPrincipal& main, QWidget* form) {
        form->show();
        if (!generators)
            main.activateForm(form);
    };
    registerOpener(QStringLiteral("Open:") + w.categoryText,
                   [w, target, present](TfrmPrincipal& main, const TItemKind* r) {
                       if (!r || !r->isObject())
                           return;
                       // Open passes no caption, so a new window gets the database caption;
                       // showObject, when set, is then given the node's object name.
                       if (QWidget* form = target(main, *r, {})) {
                           if (w.showObject)
                               w.showObject(form, r->ObjectName);
                           present(main, form);
                       }
                   });
    registerOpener(QStringLiteral("New:") + w.categoryText, [w, target, present, indexes](
                                                                TfrmPrincipal& main, const TItemKind* r) {
        if (!r)
            return;
        // A window made for new indexes has a caption of its own that the searches
        // above do not find.
        if (QWidget* form = target(main, *r, indexes ? actions::newIndexesCaption(*r) : QString())) {
            // startNew runs on found and new windows alike, before the window is presented.
            if (w.startNew)
                w.startNew(form);
            present(main, form);
        }
    });
    // Only the generators category gets the edit command.
    if (!generators)
        return;
    registerOpener(QStringLiteral("Edit:Geradores"), [w](TfrmPrincipal& main, const TItemKind* r) {
        if (!r || !r->isObject())
            return;
        // Any remembered generators window is shown as it is, without showObject and without
        // activation.
        if (QWidget* open = main.lastGeneratorsWindow()) {
            open->show();
            return;
        }
        QWidget* form = w.create(*r);
        if (!form)
            return;
        form->setWindowTitle(actions::editGeneratorCaption(*r));
        // With withButton false there is no bar button, but the window is still tied to the
        // database, so CloseDatabaseWindows closes it.
        main.OpenChildWindow(form, {}, imageIndexOf(kind::Geradores), r->databaseId(), false);
        main.m_generatorWindows << form;
        if (w.showObject)
            w.showObject(form, r->ObjectName);
        form->show();
    });
}

// Opens one Grant Manager window per database, which is found again by its database caption.
void TfrmPrincipal::registerGrantManager(WindowFactory create) {
    registerOpener(QStringLiteral("GrantManager"), [create](TfrmPrincipal& main, const TItemKind* r) {
        if (!r)
            return;
        // A record without a server version gets language message 1 and no window.
        if (r->ServerVersion.isEmpty()) {
            Ask::message(&main, lang().ReadMessage(1), programTitle());
            return;
        }
        const QString title = actions::windowTitle(QStringLiteral("Gerenciador de Privilégios"),
                                                   QStringLiteral("frmGrantManager"));
        if (QWidget* form =
                main.OpenDatabaseWindow(*r, actions::databaseWindowCaption(title, *r), title, create))
            form->show();
    });
}

// --- creation windows -------------------------------------------------------------------------------

void TfrmPrincipal::registerCreationWindow(const QString& categoryText, const QString& buttonText,
                                           WindowFactory create) {
    // Each call runs the factory anew; no open window is searched for.
    registerOpener(QStringLiteral("New:") + categoryText, [categoryText, buttonText,
                                                           create](TfrmPrincipal& main, const TItemKind* r) {
        if (!r)
            return;
        // A modal dialog runs inside the factory and returns no window.
        QWidget* form = create(*r);
        // The button text and icon come from the registration, not from the record.
        if (form)
            main.OpenChildWindow(form, buttonText, imageIndexOf(categoryText), r->databaseId());
    });
}

} // namespace qm
