#include "app/ProgramWindows.h"

#include "comparer/TfrmDatabaseComp.h"
#include "objects/TfrmCreateBaseWnd.h"
#include "objects/TfrmProcWnd.h"
#include "objects/TfrmTriggersWnd.h"
#include "objects/TfrmViewsWnd.h"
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
    WindowRegistry::add(objects::TfrmViewsWnd::registrations());
    WindowRegistry::add(objects::TfrmProcWnd::registrations());
    WindowRegistry::add(objects::TfrmTriggersWnd::registrations());
    WindowRegistry::add(objects::TfrmCreateBaseWnd::registrations());
}

} // namespace qm::app
