/*
 * Builds and runs the modal dialog that creates an empty database from the typed server, file,
 * user, password, page size, dialect, character set and client library. The constructor lays out
 * the fields with default choices and wires the buttons. creation() turns the fields into a
 * DatabaseCreation. btnCriarClick validates the fields, runs the creation under a busy cursor, and
 * records the file and server names and the success flag that the getters report. registrations()
 * exposes the dialog as the "CreateDatabase" command; when a creation succeeds, the new database
 * is passed to the host for registration.
 */
#include "services/TfrmCreateDBase.h"

#include "core/Language.h"
#include "fb/Client.h"
#include "fb/Error.h"
#include "services/ServiceOptions.h"
#include "services/WindowParts.h"
#include "widgets/Ask.h"
#include "widgets/BusyCursor.h"
#include "widgets/ClientLibrary.h"
#include "widgets/TPasswordEdit.h"
#include "widgets/TranslateForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::services {

namespace {

const QString Caption = QStringLiteral("Criar uma nova Base de Dados");
const QString Section = QStringLiteral("frmCreateDBase");

// Looks the key up in this form's language section, and falls back to the Portuguese text when the
// language file has no entry for it.
QString text(const QString& key, const QString& portuguese) {
    return core::lang().text(Section, key, portuguese);
}

} // namespace

TfrmCreateDBase::TfrmCreateDBase(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCreateDBase"));
    setWindowTitle(Caption);
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlHeader"));
    header->setAutoFillBackground(true);
    // A white header with black text, set through the palette; without autoFillBackground the
    // Window colour would not be painted.
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    header->setPalette(pal);
    auto* headerLayout = new QVBoxLayout(header);
    QLabel* title = namedLabel(header, "lblTitulo", "Criar uma nova Base de Dados.");
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    headerLayout->addWidget(title);
    headerLayout->addWidget(
        namedLabel(header, "lblSubTitulo", "Assistente para criação de novas bases de dados."));
    outer->addWidget(header);

    auto* group = new QGroupBox(QStringLiteral(" Administrador de Conexão "), this);
    group->setObjectName(QStringLiteral("grpConexao"));
    auto* form = new QFormLayout(group);
    edtServer = new QLineEdit(group);
    edtServer->setObjectName(QStringLiteral("edtServer"));
    edtDBName = new QLineEdit(group);
    edtDBName->setObjectName(QStringLiteral("edtDBName"));
    edtUser = new QLineEdit(group);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    edtPass = new widgets::TPasswordEdit(group);
    edtPass->setObjectName(QStringLiteral("edtPass"));
    cbPageSize = new QComboBox(group);
    cbPageSize->setObjectName(QStringLiteral("cbPageSize"));
    cbPageSize->addItems(pageSizeChoices());
    // Defaults: a 16384 page size, Dialect 3 (index 1 of the two entries) and the first character
    // set in the list.
    cbPageSize->setCurrentText(QStringLiteral("16384"));
    cbDialect = new QComboBox(group);
    cbDialect->setObjectName(QStringLiteral("cbDialect"));
    cbDialect->addItems({QStringLiteral("Dialect 1"), QStringLiteral("Dialect 3")});
    cbDialect->setCurrentIndex(1);
    cbCharset = new QComboBox(group);
    cbCharset->setObjectName(QStringLiteral("cbCharset"));
    cbCharset->addItems(characterSetChoices());
    cbCharset->setCurrentIndex(0);
    edtDLL = new QLineEdit(group);
    edtDLL->setObjectName(QStringLiteral("edtDLL"));
    // Read-only, so the library path changes only through the browse button and chooseLibrary.
    edtDLL->setReadOnly(true);
    edtDLL->setText(QString::fromLatin1(fb::Client::DefaultLibrary));
    // withBrowseButton fills these through its out parameter; the connect calls further down need
    // them to be set by then.
    QToolButton* dbButton = nullptr;
    QToolButton* dllButton = nullptr;
    form->addRow(namedLabel(group, "lblServidor", "Servidor:"), edtServer);
    form->addRow(namedLabel(group, "lblBanco", "Nome do banco de dados:"),
                 withBrowseButton(group, edtDBName, "btnDBName", &dbButton));
    form->addRow(namedLabel(group, "lblUsuario", "Usuário:"), edtUser);
    form->addRow(namedLabel(group, "lblSenha", "Senha:"), edtPass);
    form->addRow(namedLabel(group, "lblPageSize", "Tamanho da Página (Page Size): "), cbPageSize);
    form->addRow(namedLabel(group, "lblDialeto", "Dialeto SQL:"), cbDialect);
    form->addRow(namedLabel(group, "lblCharset", "Conjunto de Caracteres Padrão:"), cbCharset);
    form->addRow(namedLabel(group, "lblDLL", "DLL de Conexão:"),
                 withBrowseButton(group, edtDLL, "btnDLL", &dllButton));
    outer->addWidget(group);

    auto* buttons = new QHBoxLayout;
    btnCriar = new QPushButton(QStringLiteral("Criar"), this);
    btnCriar->setObjectName(QStringLiteral("btnCriar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    buttons->addStretch();
    buttons->addWidget(btnCriar);
    buttons->addWidget(btnCancelar);
    outer->addLayout(buttons);

    keepUpperCase(edtUser);
    // Enter in a field goes on to the next one.
    for (QWidget* w : std::initializer_list<QWidget*>{edtServer, edtDBName, edtUser, edtPass, cbPageSize,
                                                      cbDialect, cbCharset, edtDLL})
        w->installEventFilter(this);
    connect(dbButton, &QToolButton::clicked, this, &TfrmCreateDBase::chooseDatabaseFile);
    connect(dllButton, &QToolButton::clicked, this, &TfrmCreateDBase::chooseLibrary);
    connect(btnCriar, &QPushButton::clicked, this, &TfrmCreateDBase::btnCriarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // A height of 0 lets the layout raise the height to its minimum, so the dialog opens as short
    // as the fields allow at 520 pixels wide.
    resize(520, 0);
    // Runs last, so every named widget and label already exists when the translations are applied
    // by object name.
    widgets::TranslateForm(this, core::lang().LanguageFile);
}

// Return or Enter in a filtered field moves focus to the next child and returns true, which
// consumes the key so the dialog never handles it. Any other event goes on to QDialog's filter.
bool TfrmCreateDBase::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmCreateDBase::chooseDatabaseFile() {
    const QString file = widgets::Ask::openFile(
        this, QStringLiteral("Abrir arquivo"),
        QStringLiteral(
            "Banco de dados Firebird (*.FDB)|*.FDB;*.fdb|Banco de dados Interbase (*.GDB)|*.GDB;*.gdb|"
            "Todos os Arquivos (*.*)|*"),
        {}, QStringLiteral("*.FDB"));
    // An empty result, as on cancel, leaves the current file name as it is.
    if (!file.isEmpty())
        edtDBName->setText(file);
}

void TfrmCreateDBase::chooseLibrary() {
    const QString file = widgets::chooseClientLibrary(this);
    if (!file.isEmpty())
        edtDLL->setText(file);
}

// The server and file name are trimmed, while the user and password are kept exactly as typed. The
// page size comes from toInt, which gives 0 for non-numeric text. The dialect maps index 0 to 1
// and any other index to 3.
DatabaseCreation TfrmCreateDBase::creation() const {
    DatabaseCreation c;
    c.server = edtServer->text().trimmed();
    c.fileName = edtDBName->text().trimmed();
    c.user = edtUser->text();
    c.password = edtPass->text();
    c.pageSize = cbPageSize->currentText().toInt();
    c.dialect = cbDialect->currentIndex() == 0 ? 1 : 3;
    c.characterSet = cbCharset->currentText();
    c.clientLibrary = edtDLL->text();
    return c;
}

// Checks the fields in the order file name, user, password. The first empty one gets a warning and
// the focus, and nothing is created. The server is not checked.
void TfrmCreateDBase::btnCriarClick() {
    if (edtDBName->text().trimmed().isEmpty()) {
        widgets::Ask::message(this,
                              text(QStringLiteral("msgNoFile"),
                                   QStringLiteral("Selecione primeiro o nome da nova Base de Dados!")),
                              windowTitle(), widgets::Ask::Icon::Warning);
        edtDBName->setFocus();
        return;
    }
    if (edtUser->text().isEmpty()) {
        widgets::Ask::message(this, text(QStringLiteral("msgNoUser"), QStringLiteral("Digite o usuário!")),
                              windowTitle(), widgets::Ask::Icon::Warning);
        edtUser->setFocus();
        return;
    }
    if (edtPass->text().isEmpty()) {
        widgets::Ask::message(this, text(QStringLiteral("msgNoPassword"), QStringLiteral("Digite a senha!")),
                              windowTitle(), widgets::Ask::Icon::Warning);
        edtPass->setFocus();
        return;
    }
    const DatabaseCreation c = creation();
    // The names are stored before the attempt, but m_created becomes true only after create
    // returns, so a failed attempt leaves created() false.
    m_fileName = c.fileName;
    m_serverName = c.server;
    try {
        // busy lives only inside the try block, so it is destroyed before the error box appears.
        widgets::BusyCursor busy;
        c.create();
    } catch (const fb::Error& e) {
        // The dialog stays open after a failure, with every field kept, so the user can correct
        // the parameters and try again.
        widgets::Ask::error(
            this, text(QStringLiteral("msgFailed"),
                       QStringLiteral("Atenção: Não foi possível criar a seguinte Base de Dados! "
                                      "Verifique os parâmetros de criação. ")) +
                      u'\n' + text(QStringLiteral("msgError"), QStringLiteral("Erro:")) + e.message());
        return;
    }
    m_created = true;
    accept();
}

// "CreateDatabase" needs no selected record. The dialog runs on the stack, and create returns
// nullptr because no window outlives the call.
std::vector<shell::WindowEntry> TfrmCreateDBase::registrations() {
    shell::WindowEntry create;
    create.command = QStringLiteral("CreateDatabase");
    create.scope = shell::WindowScope::Dialog;
    create.title = Caption;
    create.formSection = QStringLiteral("frmCreateDBase");
    create.needs = shell::WindowEntry::Needs::Nothing;
    create.create = [](const shell::OpenRequest&) -> QWidget* {
        shell::WindowHost* host = shell::WindowHost::instance();
        TfrmCreateDBase dialog(host ? host->dialogParent() : nullptr);
        dialog.exec();
        // A new database is offered for registration at once.
        if (dialog.created() && host)
            host->registerDatabase(dialog.serverName(), dialog.fileName());
        return nullptr;
    };
    return {create};
}

} // namespace qm::services
