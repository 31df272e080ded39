/*
 * A modal dialog that shows a user's name, offers the given roles in a combo box and has a WITH
 * ADMIN OPTION check box. Once the caller has run it, role() and adminOption() read the choice
 * straight from those controls.
 */
#include "objects/TfrmGrantRole.h"

#include "core/Language.h"
#include "widgets/TranslateForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::objects {

// TranslateForm is called last, once every control and its object name exist.
TfrmGrantRole::TfrmGrantRole(const QString& user, const QStringList& roles, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmGrantRole"));
    setWindowTitle(QStringLiteral("Conceder Perfil"));
    setModal(true);

    lbUsuario = new QLabel(user, this);
    lbUsuario->setObjectName(QStringLiteral("lbUsuarioNome"));
    cbPerfil = new QComboBox(this);
    cbPerfil->setObjectName(QStringLiteral("cbPerfil"));
    cbPerfil->addItems(roles);
    cbPerfil->setMinimumWidth(240);
    chkAdminOption = new QCheckBox(QStringLiteral("Com opção de administração (WITH ADMIN OPTION)"), this);
    chkAdminOption->setObjectName(QStringLiteral("chkAdminOption"));

    auto* form = new QFormLayout;
    auto* userLabel = new QLabel(QStringLiteral("Usuário:"), this);
    userLabel->setObjectName(QStringLiteral("lbUsuario"));
    auto* roleLabel = new QLabel(QStringLiteral("Perfil:"), this);
    roleLabel->setObjectName(QStringLiteral("lbPerfil"));
    // The buddy lets the label's mnemonic move focus to the combo box.
    roleLabel->setBuddy(cbPerfil);
    form->addRow(userLabel, lbUsuario);
    form->addRow(roleLabel, cbPerfil);
    // The empty label places the check box under the field column, beside no caption.
    form->addRow(QString(), chkAdminOption);

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    // With an empty role list OK stays disabled, so the dialog cannot be confirmed through it and
    // role() would be empty.
    btnOk->setEnabled(!roles.isEmpty());
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(btnOk, &QPushButton::clicked, this, &TfrmGrantRole::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmGrantRole::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    widgets::TranslateForm(this, core::lang().LanguageFile);
}

// Returns the combo box's current text, which is empty when no roles were given.
QString TfrmGrantRole::role() const {
    return cbPerfil->currentText();
}

bool TfrmGrantRole::adminOption() const {
    return chkAdminOption->isChecked();
}

} // namespace qm::objects
