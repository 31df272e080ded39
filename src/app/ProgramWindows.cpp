#include "app/ProgramWindows.h"

#include "comparer/TfrmDatabaseComp.h"
#include "services/TfrmBackupWnd.h"
#include "services/TfrmCreateDBase.h"
#include "services/TfrmInformacoesBase.h"
#include "services/TfrmRestoreBackup.h"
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
    WindowRegistry::add(services::TfrmCreateDBase::registrations());
    WindowRegistry::add(services::TfrmBackupWnd::registrations());
    WindowRegistry::add(services::TfrmRestoreBackup::registrations());
    WindowRegistry::add(services::TfrmInformacoesBase::registrations());
}

} // namespace qm::app
