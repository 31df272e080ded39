#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qm::objects {

// Asks for a new user's name and password, or for another password of a user. The password is typed
// twice and never shown; "OK" closes only when the entries can be used.
class TfrmUserEdit : public QDialog {
    Q_OBJECT
public:
    enum class Mode { NewUser, ChangePassword };
    TfrmUserEdit(Mode mode, const QString& user, QWidget* parent = nullptr);

    // The user's name as the server will store it (see UserAdmin::newUserName).
    QString userName() const;
    QString password() const;

    QLineEdit* edtUsuario;
    QLineEdit* edtSenha;
    QLineEdit* edtConfirmacao;
    QLabel* lbAviso; // why "OK" did not close
    QPushButton* btnOk;
    QPushButton* btnCancelar;

public slots:
    void accept() override;

private:
    Mode m_mode;
};

} // namespace qm::objects
