#pragma once

#include "core/ConnectionValues.h"
#include "services/TfrmServiceBase.h"
#include "shell/WindowRegistry.h"

#include <map>

class QCheckBox;
class QLineEdit;

namespace qm::services {

// "Cópia de Segurança da Base de Dados": writes a backup file of the selected registered database
// through the service manager that handles it (that database's server, or the embedded engine).
class TfrmBackupWnd : public TfrmServiceBase {
    Q_OBJECT
public:
    // database: the explorer node's connection values (where, and as whom).
    explicit TfrmBackupWnd(const core::ConnectionValues& database, QWidget* parent = nullptr);

    // The option word the check boxes give.
    uint32_t options() const;
    // The request "Iniciar Cópia de Segurança" runs.
    BackupRequest request() const;
    void btnStartClick();
    void chooseBackupFile();

    static std::vector<shell::WindowEntry> registrations();

    QLineEdit* edtSelectedDB;
    QLineEdit* edtBackupName;
    std::map<QString, QCheckBox*> checkBoxes; // by object name

private:
    core::ConnectionValues m_database;
};

} // namespace qm::services
