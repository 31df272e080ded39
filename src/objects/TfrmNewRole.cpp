/*
 * A dialog that asks for a role name and upper-cases it as it is typed. On Ok it runs the
 * statement from createRoleStatement through RunDDL on the selected record's connection. Success
 * tells the window host that core::kind::Perfis changed for that database and accepts the dialog;
 * failure rejects it, and created() reports which happened. registrations() makes it a modal
 * dialog opened with a record.
 */
#include "objects/TfrmNewRole.h"

#include "core/Language.h"
#include "ddl/TfrmExecuteScript.h"
#include "objects/RoleDdl.h"
#include "shell/ModalDialog.h"
#include "shell/WindowHost.h"
#include "widgets/Ask.h"
#include "widgets/TranslateForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::objects {

TfrmNewRole::TfrmNewRole(const core::TItemKind& selected, QWidget* parent)
    : QDialog(parent), m_record(selected) {
    setObjectName(QStringLiteral("frmNewRole"));
    setWindowTitle(QStringLiteral("Perfis - Criando um novo Perfil"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Digite um nome para o novo perfil"));
    label->setObjectName(QStringLiteral("lblNewRole"));
    layout->addWidget(label);
    edtNewRole = new QLineEdit;
    edtNewRole->setObjectName(QStringLiteral("edtNewRole"));
    edtNewRole->setMaxLength(63);
    layout->addWidget(edtNewRole);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    SpTBXButton1 = new QPushButton(QStringLiteral("Ok"));
    SpTBXButton1->setObjectName(QStringLiteral("SpTBXButton1"));
    SpTBXButton1->setDefault(true);
    SpTBXButton2 = new QPushButton(QStringLiteral("Cancelar"));
    SpTBXButton2->setObjectName(QStringLiteral("SpTBXButton2"));
    buttons->addWidget(SpTBXButton1);
    buttons->addWidget(SpTBXButton2);
    layout->addLayout(buttons);
    // Upper-case input, as the name is meant to be typed.
    connect(edtNewRole, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited fires only for user edits and not for setText, so this does not loop. setText
        // moves the cursor to the end, hence the saved position: typing a at position 2 of ABC
        // gives AaBC with the cursor at 3, which becomes AABC with the cursor still at 3.
        if (text != text.toUpper()) {
            const int cursor = edtNewRole->cursorPosition();
            edtNewRole->setText(text.toUpper());
            edtNewRole->setCursorPosition(cursor);
        }
    });
    connect(SpTBXButton1, &QPushButton::clicked, this, &TfrmNewRole::CreateRole);
    connect(SpTBXButton2, &QPushButton::clicked, this, &QDialog::reject);
    widgets::TranslateForm(this, core::lang().LanguageFile);
    // The height follows the size hint and the width is at least 380, and both are fixed so the
    // dialog cannot be resized.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

void TfrmNewRole::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (edtNewRole->isEnabled())
        edtNewRole->setFocus();
}

void TfrmNewRole::CreateRole() {
    const QString name = edtNewRole->text().trimmed();
    // The name is trimmed first, so blanks alone count as empty: a warning is shown and the dialog
    // stays open for another try.
    if (name.isEmpty()) {
        widgets::Ask::message(this, QStringLiteral("Digite um nome para o novo perfil."), windowTitle(),
                              widgets::Ask::Icon::Warning);
        edtNewRole->setFocus();
        return;
    }
    // The result is kept so that created() can still report it after the dialog has closed.
    m_created = ddl::RunDDL(m_record.connection(), createRoleStatement(name),
                            QStringLiteral("Criando um novo perfil"), true);
    if (m_created) {
        shell::WindowHost::notifyCategoryChanged(core::kind::Perfis, m_record.databaseId());
        accept();
    } else {
        reject();
    }
}

std::vector<shell::WindowEntry> TfrmNewRole::registrations() {
    shell::WindowEntry create;
    create.command = QStringLiteral("New:") + core::kind::Perfis;
    create.scope = shell::WindowScope::Dialog;
    create.title = QStringLiteral("Perfis - Criando um novo Perfil");
    create.formSection = QStringLiteral("frmNewRole");
    create.needs = shell::WindowEntry::Needs::Record;
    // The entry is a dialog that needs a record, and creating it runs TfrmNewRole modally on the
    // request's record.
    create.create = [](const shell::OpenRequest& request) -> QWidget* {
        return shell::runModalDialog<TfrmNewRole>(*request.record);
    };
    return {create};
}

} // namespace qm::objects
