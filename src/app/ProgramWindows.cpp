#include "app/ProgramWindows.h"

#include "comparer/TfrmDatabaseComp.h"
#include "objects/TfrmDomains.h"
#include "objects/TfrmExceptions.h"
#include "objects/TfrmGeradoresWnd.h"
#include "objects/TfrmNewRole.h"
#include "objects/TfrmUDFs.h"
#include "shell/WindowRegistry.h"
#include "sqltools/TfrmSQLEditor.h"
#include "sqltools/TfrmScriptExecute.h"
#include "tables/TfrmBaseTableWnd.h"

namespace qm::app {

void registerProgramWindows() {
    using shell::WindowRegistry;
    WindowRegistry::clear();
    WindowRegistry::add(tables::TfrmBaseTableWnd::registrations());
    WindowRegistry::add(sqltools::TfrmSQLEditor::registrations());
    WindowRegistry::add(sqltools::TfrmScriptExecute::registrations());
    WindowRegistry::add(comparer::TfrmDatabaseComp::registrations());
    WindowRegistry::add(objects::TfrmGeradoresWnd::registrations());
    WindowRegistry::add(objects::TfrmDomains::registrations());
    WindowRegistry::add(objects::TfrmExceptions::registrations());
    WindowRegistry::add(objects::TfrmNewRole::registrations());
    WindowRegistry::add(objects::TfrmUDFs::registrations());
}

} // namespace qm::app
