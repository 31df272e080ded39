#pragma once

#include "services/TfrmServiceBase.h"
#include "shell/WindowRegistry.h"

#include <map>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qm::widgets {
class TPasswordEdit;
}

namespace qm::services {

// "Restauração de Cópia de Segurança": rebuilds a database from a backup file, into a new database or
// over an existing one (after asking), through the service manager of the target's server ("server:path")
// or the embedded engine (a path). The target is only written once the restore is known to be whole.
class TfrmRestoreBackup : public TfrmServiceBase {
    Q_OBJECT
public:
    // credentials: the user name and password offered (those of the selected registration).
    explicit TfrmRestoreBackup(const Credentials& credentials, QWidget* parent = nullptr);

    // The option word the check boxes and "Restaurar Em" give (create or replace among them).
    uint32_t options() const;
    bool replacing() const;
    int pageSize() const;
    RestoreRequest request() const;
    void btnStartClick();
    void chooseDatabaseFile();
    void chooseBackupFile();

    static std::vector<shell::WindowEntry> registrations();

    QComboBox* spRestoreInto;
    QLineEdit* edtDBName;
    QLineEdit* edtBackup;
    QComboBox* spTamanhoPg;
    QLineEdit* edtUser;
    widgets::TPasswordEdit* edtPass;
    std::map<QString, QCheckBox*> checkBoxes; // by object name

private:
    QString m_clientLibrary;
};

} // namespace qm::services
