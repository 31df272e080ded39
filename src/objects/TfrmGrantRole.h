#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace qm::objects {

// Asks which role a user is given, and whether he may give it on (WITH ADMIN OPTION).
class TfrmGrantRole : public QDialog {
    Q_OBJECT
public:
    TfrmGrantRole(const QString& user, const QStringList& roles, QWidget* parent = nullptr);

    QString role() const;
    bool adminOption() const;

    QLabel* lbUsuario;
    QComboBox* cbPerfil;
    QCheckBox* chkAdminOption;
    QPushButton* btnOk;
    QPushButton* btnCancelar;
};

} // namespace qm::objects
