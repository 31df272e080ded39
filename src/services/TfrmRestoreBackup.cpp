/*
 * Builds the dialog that restores a backup file into either an existing database, replacing it, or
 * a new one. The constructor adds the target, file, page size, credential and option controls to
 * the settings page that TfrmServiceBase supplies, and wires the browse and start buttons.
 * request() collects those controls into a RestoreRequest. btnStartClick validates the fields,
 * asks for confirmation before a replacement, and hands a copy of the request to the base class's
 * run. registrations() opens the dialog for the "Restore" command, with the selected
 * registration's credentials when there is one.
 */
#include "services/TfrmRestoreBackup.h"

#include "core/Language.h"
#include "services/ServiceOptions.h"
#include "services/WindowParts.h"
#include "shell/ModalDialog.h"
#include "widgets/Ask.h"
#include "widgets/TPasswordEdit.h"
#include "widgets/TranslateForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::services {

namespace {

const QString Caption = QStringLiteral("Restauração de Cópia de Segurança");
// Indexes of spRestoreInto's two entries, which must follow the order in which the items are
// added.
constexpr int ExistingDatabase = 0;
constexpr int NewDatabase = 1;

} // namespace

// Only the client library is kept from the credentials. The user and password go into the editable
// fields.
TfrmRestoreBackup::TfrmRestoreBackup(const Credentials& credentials, QWidget* parent)
    : TfrmServiceBase(parent, QStringLiteral("frmRestoreBackup"), Caption,
                      QStringLiteral("Iniciar Restauração")),
      m_clientLibrary(credentials.clientLibrary) {
    auto* page = new QVBoxLayout(tsSettings);
    auto* form = new QFormLayout;
    spRestoreInto = new QComboBox(tsSettings);
    spRestoreInto->setObjectName(QStringLiteral("spRestoreInto"));
    spRestoreInto->addItems(
        {QStringLiteral("Base de Dados Existente"), QStringLiteral("Nova Base de Dados")});
    // The default target is a new database, so a plain run asks no replacement question.
    spRestoreInto->setCurrentIndex(NewDatabase);
    form->addRow(namedLabel(tsSettings, "lblRestoreInto", "Restaurar Em"), spRestoreInto);

    edtDBName = new QLineEdit(tsSettings);
    edtDBName->setObjectName(QStringLiteral("edtDBName"));
    QToolButton* dbButton = nullptr;
    form->addRow(namedLabel(tsSettings, "lblDBName", "Base de Dados"),
                 withBrowseButton(tsSettings, edtDBName, "btnDBName", &dbButton));
    edtBackup = new QLineEdit(tsSettings);
    edtBackup->setObjectName(QStringLiteral("edtBackup"));
    QToolButton* backupButton = nullptr;
    form->addRow(namedLabel(tsSettings, "lblBackup", "Cópia de Segurança (*.FBK):"),
                 withBrowseButton(tsSettings, edtBackup, "btnBackup", &backupButton));
    spTamanhoPg = new QComboBox(tsSettings);
    spTamanhoPg->setObjectName(QStringLiteral("spTamanhoPg"));
    spTamanhoPg->addItems(pageSizeChoices());
    spTamanhoPg->setCurrentText(QStringLiteral("4096"));
    form->addRow(namedLabel(tsSettings, "lblTamanhoPg", "Tamanho da Página:"), spTamanhoPg);
    edtUser = new QLineEdit(tsSettings);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    // An empty user becomes SYSDBA; any other user is shown in upper case.
    edtUser->setText(credentials.user.isEmpty() ? QStringLiteral("SYSDBA") : credentials.user.toUpper());
    form->addRow(namedLabel(tsSettings, "lblUser", "Usuário:"), edtUser);
    edtPass = new widgets::TPasswordEdit(tsSettings);
    edtPass->setObjectName(QStringLiteral("edtPass"));
    edtPass->setText(credentials.password);
    form->addRow(namedLabel(tsSettings, "lblPass", "Senha:"), edtPass);
    page->addLayout(form);

    // optionGroup builds the option check boxes and fills checkBoxes, which optionsOf reads back
    // later.
    page->addWidget(optionGroup(tsSettings, restoreOptionBoxes(), checkBoxes));
    page->addStretch();

    keepUpperCase(edtUser);
    // Another kind of target: the file chosen for the other kind no longer fits.
    connect(spRestoreInto, &QComboBox::currentIndexChanged, edtDBName, &QLineEdit::clear);
    connect(dbButton, &QToolButton::clicked, this, &TfrmRestoreBackup::chooseDatabaseFile);
    connect(backupButton, &QToolButton::clicked, this, &TfrmRestoreBackup::chooseBackupFile);
    connect(btnStart, &QPushButton::clicked, this, &TfrmRestoreBackup::btnStartClick);
    resize(600, 460);
    widgets::TranslateForm(this, core::lang().LanguageFile);
}

bool TfrmRestoreBackup::replacing() const {
    return spRestoreInto->currentIndex() == ExistingDatabase;
}

int TfrmRestoreBackup::pageSize() const {
    return spTamanhoPg->currentText().toInt();
}

// The check box bits, plus the option that marks the chosen target.
uint32_t TfrmRestoreBackup::options() const {
    return optionsOf(restoreOptionBoxes(), checkBoxes) | restoreTargetOption(replacing());
}

RestoreRequest TfrmRestoreBackup::request() const {
    RestoreRequest r;
    r.backupFile = edtBackup->text().trimmed();
    r.database = edtDBName->text().trimmed();
    r.credentials = {edtUser->text(), edtPass->text(), m_clientLibrary};
    // Both target options are removed again, so r.options carries only the check box bits and the
    // target travels in r.replace. Verbose output is always requested.
    r.options = options() & ~restoreTargetOption(true) & ~restoreTargetOption(false);
    r.pageSize = pageSize();
    r.replace = replacing();
    r.verbose = true;
    return r;
}

// Replacing needs an existing file, so it uses an open dialog; a new database uses a save dialog,
// because the file need not exist yet.
void TfrmRestoreBackup::chooseDatabaseFile() {
    const QString filter = QStringLiteral("Arquivos de Bancos de Dados Firebird (*.FDB)|*.FDB;*.fdb");
    const QString file =
        replacing()
            ? widgets::Ask::openFile(this, windowTitle(), filter, QDir::homePath(), QStringLiteral("*.FDB"))
            : widgets::Ask::saveFile(this, windowTitle(), filter, QDir::homePath(), QStringLiteral("*.FDB"));
    if (!file.isEmpty())
        edtDBName->setText(file);
}

void TfrmRestoreBackup::chooseBackupFile() {
    const QString file =
        widgets::Ask::openFile(this, windowTitle(), QStringLiteral("Cópia de Segurança (*.FBK)|*.FBK;*.fbk"),
                               QDir::homePath(), QStringLiteral("*.FBK"));
    if (!file.isEmpty())
        edtBackup->setText(file);
}

void TfrmRestoreBackup::btnStartClick() {
    // Another click during a run is ignored.
    if (isRunning())
        return;
    // Shows the warning and puts the focus on the field at fault. `return refuse(...)` works
    // because both return void.
    auto refuse = [this](QLineEdit* field, const QString& key, const QString& portuguese) {
        widgets::Ask::message(this, text(key, portuguese), windowTitle(), widgets::Ask::Icon::Warning);
        field->setFocus();
    };
    if (edtDBName->text().trimmed().isEmpty())
        return refuse(edtDBName, QStringLiteral("msgNoDatabase"),
                      QStringLiteral("Selecione uma base de dados válida!"));
    if (edtBackup->text().trimmed().isEmpty())
        return refuse(edtBackup, QStringLiteral("msgNoBackup"),
                      QStringLiteral("Selecione uma cópia de segurança válida!"));
    // Built once, so the confirmation names the same database that the run will use.
    const RestoreRequest r = request();
    // Replacing destroys what the database holds now.
    if (r.replace && !widgets::Ask::question(
                         this,
                         text(QStringLiteral("msgReplace"),
                              QStringLiteral("O conteúdo atual da base de dados \"%1\" será substituído "
                                             "pelo da cópia de segurança e não poderá ser recuperado. "
                                             "Deseja continuar?"))
                             .arg(r.database),
                         windowTitle(), widgets::Ask::Icon::Warning))
        return;
    // The lambda captures r by value, so the run uses the fields as they were at this click. The
    // second argument is the completion message.
    startRun([r](const RunHooks& hooks) { runRestore(r, hooks); },
             text(QStringLiteral("msgDone"), QStringLiteral("Restauração concluída.")));
}

std::vector<shell::WindowEntry> TfrmRestoreBackup::registrations() {
    shell::WindowEntry restore;
    restore.command = QStringLiteral("Restore");
    restore.scope = shell::WindowScope::Dialog;
    restore.title = Caption;
    restore.formSection = QStringLiteral("frmRestoreBackup");
    restore.needs = shell::WindowEntry::Needs::Nothing;
    // "Restore" needs no record. Without one, the fields start with SYSDBA, no password and an
    // empty library.
    restore.create = [](const shell::OpenRequest& request) -> QWidget* {
        // The selected registration's credentials are offered; without one, SYSDBA and no password.
        Credentials credentials;
        if (request.record) {
            const core::ConnectionValues v = request.record->connection();
            credentials = {v.userName, v.password, v.clientLibrary};
        }
        return shell::runModalDialog<TfrmRestoreBackup>(credentials);
    };
    return {restore};
}

} // namespace qm::services
