#include "app/ProgramWindows.h"
#include "core/ProgramHome.h"
#include "core/TerminationSignals.h"
#include "shell/DemoDatabase.h"
#include "shell/TfrmPrincipal.h"
#include "widgets/Ask.h"
#include "widgets/Icons.h"
#include "widgets/TFormSplash.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QTimer>
#include <cstdio>
#include <stdexcept>

namespace {

// Cancels every modal dialog, then closes the main window when the dialogs' own event loops have
// returned (closing it from inside one would free windows whose code still runs under the dialog).
void endWhenNoDialogIsOpen(qm::shell::TfrmPrincipal& window) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    QTimer::singleShot(0, &window, [&window] {
        if (QApplication::activeModalWidget())
            endWhenNoDialogIsOpen(window);
        else
            window.closeForTermination();
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmarsh"));
    qm::widgets::icons::initResources();

    // --home DIR and --no-splash are ours; every other argument is part of a database path.
    bool splash = true;
    QStringList pathParts;
    const QStringList args = QApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--home") && i + 1 < args.size())
            qm::core::home::setHome(args[++i]);
        else if (args[i].startsWith(QStringLiteral("--home=")))
            qm::core::home::setHome(args[i].mid(7));
        else if (args[i] == QStringLiteral("--no-splash"))
            splash = false;
        else
            pathParts << args[i];
    }

    if (splash) {
        try {
            qm::widgets::TFormSplash form(QImage(QStringLiteral(":/SPLASH")));
            form.run();
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }

    const QString demoError =
        qm::shell::demo::ensureDemoDatabase(qm::core::home::homeDir(), qm::core::home::databasesPath());
    if (!demoError.isEmpty())
        std::fprintf(stderr, "The sample database could not be made: %s\n", qPrintable(demoError));

    qm::app::registerProgramWindows();
    qm::shell::TfrmPrincipal window;
    // A termination signal ends the program like closing its window, without the question, whatever
    // dialog is open: the dialogs end as cancelled (Ask's boxes by themselves), and the window closes
    // once no dialog holds the event loop any more.
    qm::core::installTerminationHandler(&window, [&window] { endWhenNoDialogIsOpen(window); });
    window.LoadRegisteredDatabases();
    if (qm::core::terminationRequested()) {
        // The signal came while the registrations were read (a box about a damaged file).
        window.closeForTermination();
        return 0;
    }
    window.showMaximized();
    // All arguments joined: a path with blanks that reached us unquoted is whole again.
    const QString path = pathParts.join(u' ').trimmed();
    if (!path.isEmpty())
        QTimer::singleShot(0, &window, [&window, path] { window.OpenDatabaseFromCommandLine(path); });
    return QApplication::exec();
}
