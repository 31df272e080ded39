#include "app/ProgramWindows.h"
#include "core/ProgramHome.h"
#include "core/TerminationSignals.h"
#include "shell/DemoDatabase.h"
#include "shell/TfrmPrincipal.h"
#include "widgets/Ask.h"
#include "widgets/Icons.h"
#include "widgets/TFormSplash.h"

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <cstdio>
#include <stdexcept>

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
    // A termination signal ends the program like closing its window, without the question.
    qm::core::installTerminationHandler(&window, [&window] {
        window.Closing = true;
        window.close();
    });
    window.LoadRegisteredDatabases();
    window.showMaximized();
    // All arguments joined: a path with blanks that reached us unquoted is whole again.
    const QString path = pathParts.join(u' ').trimmed();
    if (!path.isEmpty())
        QTimer::singleShot(0, &window, [&window, path] { window.OpenDatabaseFromCommandLine(path); });
    return QApplication::exec();
}
