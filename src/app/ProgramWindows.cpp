#include "app/ProgramWindows.h"

#include "comparer/TfrmDatabaseComp.h"
#include "shell/WindowRegistry.h"
#include "sqltools/TfrmSQLEditor.h"
#include "sqltools/TfrmScriptExecute.h"
#include "tables/TfrmBaseTableWnd.h"
#include "tables/TfrmIndexes.h"
#include "tables/TfrmNewTable.h"

namespace qm::app {

void registerProgramWindows() {
    using shell::WindowRegistry;
    WindowRegistry::clear();
    WindowRegistry::add(tables::TfrmBaseTableWnd::registrations());
    WindowRegistry::add(tables::TfrmNewTable::registrations());
    WindowRegistry::add(tables::TfrmIndexes::registrations());
    WindowRegistry::add(sqltools::TfrmSQLEditor::registrations());
    WindowRegistry::add(sqltools::TfrmScriptExecute::registrations());
    WindowRegistry::add(comparer::TfrmDatabaseComp::registrations());
}

} // namespace qm::app
