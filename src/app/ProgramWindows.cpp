/*
 * Fills the window registry with the registrations of every window class the program has, in one
 * fixed sequence. Each window class supplies its own list through registrations(), and this
 * function only gathers those lists, so a new window needs its include and one add call here
 * before menus, the explorer or other windows can open it. The registry is cleared first, so each
 * call starts from the same empty state whether it comes at start or from a test.
 */
#include "app/ProgramWindows.h"

#include "comparer/TfrmDatabaseComp.h"
#include "datacompare/TfrmDataComp.h"
#include "monitor/TfrmMonitor.h"
#include "objects/TfrmCreateBaseWnd.h"
#include "objects/TfrmDomains.h"
#include "objects/TfrmExceptions.h"
#include "objects/TfrmFunctionWnd.h"
#include "objects/TfrmGeradoresWnd.h"
#include "objects/TfrmGrantManager.h"
#include "objects/TfrmNewRole.h"
#include "objects/TfrmPackageWnd.h"
#include "objects/TfrmProcWnd.h"
#include "objects/TfrmTriggersWnd.h"
#include "objects/TfrmUDFs.h"
#include "objects/TfrmViewsWnd.h"
#include "options/TfrmEnvironmentOptions.h"
#include "options/TfrmSobre.h"
#include "querybuilder/TfrmQueryBuilder.h"
#include "services/TfrmBackupWnd.h"
#include "services/TfrmCreateDBase.h"
#include "services/TfrmInformacoesBase.h"
#include "services/TfrmRestoreBackup.h"
#include "shell/WindowRegistry.h"
#include "sqltools/TfrmSQLEditor.h"
#include "sqltools/TfrmScriptExecute.h"
#include "tables/TfrmBaseTableWnd.h"
#include "tables/TfrmIndexes.h"
#include "tables/TfrmNewTable.h"

namespace qm::app {

void registerProgramWindows() {
    using shell::WindowRegistry;
    // Without this, a second call, such as one from a test after the program has started, would
    // add to whatever the registry already held instead of starting from nothing.
    WindowRegistry::clear();
    // Each call takes the class's list whole; a window class left out of this function has no
    // entry and cannot be opened through the registry.
    WindowRegistry::add(tables::TfrmBaseTableWnd::registrations());
    WindowRegistry::add(tables::TfrmNewTable::registrations());
    WindowRegistry::add(tables::TfrmIndexes::registrations());
    WindowRegistry::add(sqltools::TfrmSQLEditor::registrations());
    WindowRegistry::add(sqltools::TfrmScriptExecute::registrations());
    WindowRegistry::add(comparer::TfrmDatabaseComp::registrations());
    WindowRegistry::add(datacompare::TfrmDataComp::registrations());
    WindowRegistry::add(services::TfrmCreateDBase::registrations());
    WindowRegistry::add(services::TfrmBackupWnd::registrations());
    WindowRegistry::add(services::TfrmRestoreBackup::registrations());
    WindowRegistry::add(services::TfrmInformacoesBase::registrations());
    WindowRegistry::add(objects::TfrmGrantManager::registrations());
    WindowRegistry::add(objects::TfrmGeradoresWnd::registrations());
    WindowRegistry::add(objects::TfrmDomains::registrations());
    WindowRegistry::add(objects::TfrmExceptions::registrations());
    WindowRegistry::add(objects::TfrmNewRole::registrations());
    WindowRegistry::add(objects::TfrmUDFs::registrations());
    WindowRegistry::add(objects::TfrmViewsWnd::registrations());
    WindowRegistry::add(objects::TfrmProcWnd::registrations());
    WindowRegistry::add(objects::TfrmTriggersWnd::registrations());
    WindowRegistry::add(objects::TfrmCreateBaseWnd::registrations());
    WindowRegistry::add(monitor::TfrmMonitor::registrations());
    WindowRegistry::add(querybuilder::TfrmQueryBuilder::registrations());
    WindowRegistry::add(options::TfrmEnvironmentOptions::registrations());
    WindowRegistry::add(options::TfrmSobre::registrations());
    WindowRegistry::add(objects::TfrmFunctionWnd::registrations());
    WindowRegistry::add(objects::TfrmPackageWnd::registrations());
}

} // namespace qm::app
