/*
 * Builds the backup dialog for one registered database: a read-only field with its location, a
 * field with a browse button for the backup file, and the option boxes of backupOptionBoxes. Start
 * checks that a file is named, turns the form into a BackupRequest and hands runBackup to the base
 * class's startRun, which passes it the RunHooks. registrations exposes the dialog to the shell as
 * the Backup command, run modally on the chosen record's connection.
 */
#include "services/TfrmBackupWnd.h"

#include "core/Language.h"
#include "services/ServiceOptions.h"
#include "services/WindowParts.h"
#include "shell/ModalDialog.h"
#include "widgets/Ask.h"
#include "widgets/TranslateForm.h"

#include <QCheckBox>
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

// Serves both as the window caption and as the title of the shell entry, so the two read the same.
const QString Caption = QStringLiteral("Cópia de Segurança da Base de Dados");

} // namespace

TfrmBackupWnd::TfrmBackupWnd(const core::ConnectionValues& database, QWidget* parent)
    : TfrmServiceBase(parent, QStringLiteral("frmBackupWnd"), Caption,
                      QStringLiteral("Iniciar Cópia de Segurança")),
      m_database(database) {
    auto* page = new QVBoxLayout(tsSettings);
    auto* form = new QFormLayout;
    edtSelectedDB = new QLineEdit(tsSettings);
    edtSelectedDB->setObjectName(QStringLiteral("edtSelectedDB"));
    edtSelectedDB->setReadOnly(true);
    edtSelectedDB->setText(database.location());
    auto* selectedLabel = new QLabel(QStringLiteral("Base de Dados Selecionada"), tsSettings);
    selectedLabel->setObjectName(QStringLiteral("lblSelectedDB"));
    form->addRow(selectedLabel, edtSelectedDB);

    auto* fileRow = new QHBoxLayout;
    edtBackupName = new QLineEdit(tsSettings);
    edtBackupName->setObjectName(QStringLiteral("edtBackupName"));
    auto* fileButton = new QToolButton(tsSettings);
    fileButton->setObjectName(QStringLiteral("btnBackupName"));
    fileButton->setText(QStringLiteral("..."));
    fileRow->addWidget(edtBackupName);
    fileRow->addWidget(fileButton);
    auto* fileLabel = new QLabel(QStringLiteral("Nome da Cópia de Segurança"), tsSettings);
    fileLabel->setObjectName(QStringLiteral("lblBackupName"));
    form->addRow(fileLabel, fileRow);
    page->addLayout(form);

    // checkBoxes is handed to optionGroup here and read again by optionsOf in options(), both
    // times with backupOptionBoxes().
    page->addWidget(optionGroup(tsSettings, backupOptionBoxes(), checkBoxes));
    page->addStretch();

    connect(fileButton, &QToolButton::clicked, this, &TfrmBackupWnd::chooseBackupFile);
    connect(btnStart, &QPushButton::clicked, this, &TfrmBackupWnd::btnStartClick);
    resize(600, 420);
    widgets::TranslateForm(this, core::lang().LanguageFile);
}

uint32_t TfrmBackupWnd::options() const {
    return optionsOf(backupOptionBoxes(), checkBoxes);
}

BackupRequest TfrmBackupWnd::request() const {
    BackupRequest r;
    r.database = m_database.location();
    // Only surrounding blanks are trimmed; the name is otherwise passed on as typed, as a file of
    // the machine whose service manager runs the backup.
    r.backupFile = edtBackupName->text().trimmed();
    r.credentials = {m_database.userName, m_database.password, m_database.clientLibrary};
    r.options = options();
    // Always verbose, whatever the form shows.
    r.verbose = true;
    return r;
}

void TfrmBackupWnd::chooseBackupFile() {
    const QString file = widgets::Ask::saveFile(
        this, windowTitle(), QStringLiteral("Arquivos de Backup Firebird (*.FBK)|*.FBK;*.fbk"),
        QDir::homePath(), QStringLiteral("*.FBK"));
    // An empty answer, as from a cancelled dialog, leaves the field as it was.
    if (!file.isEmpty())
        edtBackupName->setText(file);
}

void TfrmBackupWnd::btnStartClick() {
    // A click while a run is going is ignored.
    if (isRunning())
        return;
    if (edtBackupName->text().trimmed().isEmpty()) {
        widgets::Ask::message(
            this,
            core::lang().text(QStringLiteral("DEFAULTSTRINGS"), QStringLiteral("WarningMEBACKUP"),
                              QStringLiteral("Selecione um arquivo para cópia de segurança!")),
            windowTitle(), widgets::Ask::Icon::Warning);
        edtBackupName->setFocus();
        return;
    }
    // The request is captured by value, so the run does not read the form while it works.
    const BackupRequest r = request();
    startRun([r](const RunHooks& hooks) { runBackup(r, hooks); },
             text(QStringLiteral("msgDone"), QStringLiteral("Cópia de segurança concluída.")));
}

std::vector<shell::WindowEntry> TfrmBackupWnd::registrations() {
    shell::WindowEntry backup;
    backup.command = QStringLiteral("Backup");
    backup.scope = shell::WindowScope::Dialog;
    backup.title = Caption;
    backup.formSection = QStringLiteral("frmBackupWnd");
    backup.needs = shell::WindowEntry::Needs::FirstWhenNoneSelected;
    // The dialog gets the record's connection values and is run modally through runModalDialog.
    backup.create = [](const shell::OpenRequest& request) -> QWidget* {
        return shell::runModalDialog<TfrmBackupWnd>(request.record->connection());
    };
    return {backup};
}

} // namespace qm::services
