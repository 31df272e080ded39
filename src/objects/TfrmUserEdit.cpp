/*
 * Modal dialog that collects a user name and a password typed twice, either for a new user or for
 * a password change. accept() lets UserAdmin::problem check the entries. The dialog closes only
 * when there is no problem; otherwise it shows the reason in red under the fields and moves the
 * focus to the field to correct. userName() and password() are read by the caller after the dialog
 * is accepted.
 */
#include "objects/TfrmUserEdit.h"

#include "core/Language.h"
#include "objects/UserAdmin.h"
#include "widgets/TranslateForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::objects {

namespace {

const QString Section = QStringLiteral("frmUserEdit");

} // namespace

TfrmUserEdit::TfrmUserEdit(Mode mode, const QString& user, QWidget* parent) : QDialog(parent), m_mode(mode) {
    setObjectName(Section);
    setWindowTitle(mode == Mode::NewUser ? QStringLiteral("Novo Usuário") : QStringLiteral("Alterar Senha"));
    setModal(true);

    edtUsuario = new QLineEdit(user, this);
    edtUsuario->setObjectName(QStringLiteral("edtUsuario"));
    // When changing a password the user is fixed, so the name field is read-only.
    edtUsuario->setReadOnly(mode == Mode::ChangePassword);
    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    edtConfirmacao = new QLineEdit(this);
    edtConfirmacao->setObjectName(QStringLiteral("edtConfirmacao"));
    edtConfirmacao->setEchoMode(QLineEdit::Password);
    for (QLineEdit* e : {edtUsuario, edtSenha, edtConfirmacao})
        e->setMinimumWidth(240);

    auto* form = new QFormLayout;
    // Each label is tied to its field as buddy, so the label's shortcut moves the focus to that
    // field.
    auto label = [this](const char* name, const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(label("lbUsuario", QStringLiteral("Usuário:"), edtUsuario), edtUsuario);
    form->addRow(label("lbSenha", QStringLiteral("Senha:"), edtSenha), edtSenha);
    form->addRow(label("lbConfirmacao", QStringLiteral("Confirmação:"), edtConfirmacao), edtConfirmacao);

    lbAviso = new QLabel(this);
    lbAviso->setObjectName(QStringLiteral("lbAviso"));
    lbAviso->setStyleSheet(QStringLiteral("color: #b00020;"));
    lbAviso->setWordWrap(true);

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(btnOk, &QPushButton::clicked, this, &TfrmUserEdit::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmUserEdit::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lbAviso);
    layout->addLayout(buttons);
    widgets::TranslateForm(this, core::lang().LanguageFile);
    // Runs after TranslateForm, so the password-change title comes from its own language key and
    // falls back to the title already set. The focus starts on the password field because the name
    // cannot be edited.
    if (mode == Mode::ChangePassword) {
        setWindowTitle(core::lang().text(Section, QStringLiteral("CaptionPassword"), windowTitle()));
        edtSenha->setFocus();
    }
}

QString TfrmUserEdit::userName() const {
    // In new-user mode the typed name passes through UserAdmin::newUserName; in password mode it
    // is returned as typed.
    return m_mode == Mode::NewUser ? UserAdmin::newUserName(edtUsuario->text()) : edtUsuario->text();
}

QString TfrmUserEdit::password() const {
    return edtSenha->text();
}

// Every Problem value returns: None closes the dialog, and each other value leaves it open with a
// message and focus on the field at fault.
void TfrmUserEdit::accept() {
    const core::LanguageState& l = core::lang();
    switch (UserAdmin::problem(userName(), edtSenha->text(), edtConfirmacao->text())) {
    case UserAdmin::Problem::None:
        QDialog::accept();
        return;
    case UserAdmin::Problem::NoName:
        lbAviso->setText(
            l.text(Section, QStringLiteral("msgNoName"), QStringLiteral("Informe o nome do usuário.")));
        edtUsuario->setFocus();
        return;
    case UserAdmin::Problem::NoPassword:
        lbAviso->setText(
            l.text(Section, QStringLiteral("msgNoPassword"), QStringLiteral("Informe a senha.")));
        edtSenha->setFocus();
        return;
    case UserAdmin::Problem::Mismatch:
        lbAviso->setText(l.text(Section, QStringLiteral("msgMismatch"),
                                QStringLiteral("A senha e a confirmação não conferem.")));
        // On a mismatch only the confirmation is cleared, so the user retypes it against the kept
        // password.
        edtConfirmacao->clear();
        edtConfirmacao->setFocus();
        return;
    }
}

} // namespace qm::objects
