#pragma once

#include "core/TItemKind.h"
#include "shell/WindowRegistry.h"

#include <QDialog>
#include <vector>

class QLineEdit;
class QPushButton;

namespace qm::objects {

// The new-role dialog: a name, and CREATE ROLE through RunDDL.
class TfrmNewRole : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNewRole(const core::TItemKind& selected, QWidget* parent = nullptr);

    static std::vector<shell::WindowEntry> registrations();

    // Runs CREATE ROLE for the typed name and closes (an empty name is refused and the dialog stays).
    void CreateRole();
    // Whether the role was created.
    bool created() const { return m_created; }

    QLineEdit* edtNewRole = nullptr;
    QPushButton* SpTBXButton1 = nullptr; // "Ok"
    QPushButton* SpTBXButton2 = nullptr; // "Cancelar"

protected:
    void showEvent(QShowEvent* event) override;

private:
    core::TItemKind m_record;
    bool m_created = false;
};

} // namespace qm::objects
