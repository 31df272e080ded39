#pragma once

#include "core/TItemKind.h"
#include "services/DatabaseRegistration.h"
#include "shell/WindowRegistry.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qm::widgets {
class TPasswordEdit;
}

namespace qm::services {

// "Informações da Base de Dados": the registration values of a database node. While the database is
// not connected they can be changed ("Ok" gives the node a new record and caption and writes the
// registered databases at once); while it is connected they are only shown, beside what the server
// reports of the database.
class TfrmInformacoesBase : public QDialog {
    Q_OBJECT
public:
    // record: the selected node's connection record (copied; the node changes only through the host).
    explicit TfrmInformacoesBase(const core::TItemKind& record, QWidget* parent = nullptr);

    // Fills the controls from the record and locks them when the database is connected.
    void prepare();
    bool isConnected() const;
    // The values the controls hold.
    RegistrationValues values() const;
    void btnOkClick();
    void chooseDatabaseFile();
    void chooseLibrary();

    static std::vector<shell::WindowEntry> registrations();

    QLineEdit* edtServidor;
    QLineEdit* edtNomeBase;
    QLineEdit* edtConexaoBase;
    QLineEdit* edtUsuario;
    widgets::TPasswordEdit* edtPass;
    QLineEdit* edtDLL;
    QComboBox* spFirebird;
    QToolButton* btnNomeBase;
    QToolButton* btnDLL;
    QGroupBox* gbServidor; // what the server reports, shown while connected
    QPushButton* btnOk;

private:
    void showServerFigures();
    void addFigure(const char* name, const char* caption, const QString& value);

    core::TItemKind m_record;
};

} // namespace qm::services
