/*
 * Shows the registration values of a database node in a modal dialog and, while the database is
 * not connected, lets them be edited and saved. The constructor builds the fields, a hidden server
 * group and an Ok button. The caller must call prepare() before exec(). prepare() fills the fields
 * from the copied record. When the record's database is connected, prepare() locks the fields and
 * fills the server group with figures read from the attachment. On Ok, a connected database is
 * left as it is. Otherwise the values are written back through the host, and the dialog closes
 * only when the host accepts them.
 */
#include "services/TfrmInformacoesBase.h"

#include "core/Language.h"
#include "fb/Error.h"
#include "services/DatabaseFigures.h"
#include "services/WindowParts.h"
#include "shell/TfrmRegistrarBase.h"
#include "widgets/Ask.h"
#include "widgets/BusyCursor.h"
#include "widgets/ClientLibrary.h"
#include "widgets/Icons.h"
#include "widgets/TPasswordEdit.h"
#include "widgets/TranslateForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::services {

namespace {

const QString Caption = QStringLiteral("Informações da Base de Dados");
const QString Section = QStringLiteral("frmInformacoesBase");

// Creates a line edit with the object name that the translation uses to find it.
QLineEdit* lineEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

// m_record is a copy, so edits in the dialog touch the node only through the host's
// updateRegistration.
TfrmInformacoesBase::TfrmInformacoesBase(const core::TItemKind& record, QWidget* parent)
    : QDialog(parent), m_record(record) {
    setObjectName(QStringLiteral("frmInformacoesBase"));
    setWindowTitle(Caption);
    setModal(true);
    // A single fixed border with only the close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlHeader"));
    auto* headerLayout = new QHBoxLayout(header);
    auto* picture = new QLabel(header);
    picture->setObjectName(QStringLiteral("imgHeader"));
    picture->setPixmap(widgets::icons::node(0).pixmap(32, 32));
    QLabel* title = namedLabel(header, "lblTitulo", "Informações da Base de Dados");
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    headerLayout->addWidget(picture);
    headerLayout->addWidget(title, 1);
    outer->addWidget(header);

    auto* group = new QGroupBox(QStringLiteral("  Informações de Registro "), this);
    group->setObjectName(QStringLiteral("gbRegistro"));
    auto* form = new QFormLayout(group);
    edtServidor = lineEdit(group, "edtServidor");
    edtNomeBase = lineEdit(group, "edtNomeBase");
    edtConexaoBase = lineEdit(group, "edtConexaoBase");
    edtUsuario = lineEdit(group, "edtUsuario");
    edtPass = new widgets::TPasswordEdit(group);
    edtPass->setObjectName(QStringLiteral("edtPass"));
    edtDLL = lineEdit(group, "edtDLL");
    edtDLL->setReadOnly(true);
    spFirebird = new QComboBox(group);
    spFirebird->setObjectName(QStringLiteral("spFirebird"));
    spFirebird->addItems({QStringLiteral("Firebird_1_5"), QStringLiteral("Firebird_2_0"),
                          QStringLiteral("Firebird_2_1"), QStringLiteral("Firebird_2_5")});
    // No version is selected until prepare picks one.
    spFirebird->setCurrentIndex(-1);
    form->addRow(namedLabel(group, "lblServidor", "Servidor"), edtServidor);
    form->addRow(namedLabel(group, "lblNomeBase", "Nome da Base de Dados"),
                 withBrowseButton(group, edtNomeBase, "btnNomeBase", &btnNomeBase));
    form->addRow(namedLabel(group, "lblConexaoBase", "Nome da Conexão de Registro"), edtConexaoBase);
    form->addRow(namedLabel(group, "lblUsuario", "Usuário"), edtUsuario);
    form->addRow(namedLabel(group, "lblSenha", "Senha"), edtPass);
    form->addRow(namedLabel(group, "lblDLL", "DLL de Conexão:"),
                 withBrowseButton(group, edtDLL, "btnDLL", &btnDLL));
    form->addRow(namedLabel(group, "lblFirebird", "Versão do Firebird:"), spFirebird);
    outer->addWidget(group);

    // Starts empty and hidden. addFigure takes its layout back with a static_cast, so this layout
    // must stay a QFormLayout.
    gbServidor = new QGroupBox(QStringLiteral("  Informações do Servidor "), this);
    gbServidor->setObjectName(QStringLiteral("gbServidor"));
    new QFormLayout(gbServidor);
    gbServidor->hide();
    outer->addWidget(gbServidor);

    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    outer->addLayout(buttons);

    connect(btnNomeBase, &QToolButton::clicked, this, &TfrmInformacoesBase::chooseDatabaseFile);
    connect(btnDLL, &QToolButton::clicked, this, &TfrmInformacoesBase::chooseLibrary);
    connect(btnOk, &QPushButton::clicked, this, &TfrmInformacoesBase::btnOkClick);
    widgets::TranslateForm(this, core::lang().LanguageFile);
    setMinimumWidth(600);
}

// A record without a Database object counts as not connected.
bool TfrmInformacoesBase::isConnected() const {
    return m_record.Database && m_record.Database->connected();
}

// Must run before exec. findText returns -1 for a version not in the list, which leaves the combo
// blank.
void TfrmInformacoesBase::prepare() {
    const RegistrationValues v = RegistrationValues::of(m_record);
    edtServidor->setText(v.serverName);
    edtNomeBase->setText(v.databaseName);
    edtConexaoBase->setText(v.connectionName);
    edtUsuario->setText(v.userName);
    edtPass->setText(v.password);
    edtDLL->setText(v.clientLibrary);
    spFirebird->setCurrentIndex(spFirebird->findText(v.serverVersion));
    if (!isConnected())
        return;
    // Text fields become read-only so they can still be selected and copied. The library edit, the
    // browse buttons and the version combo are disabled instead.
    for (QLineEdit* e :
         {edtServidor, edtNomeBase, edtConexaoBase, edtUsuario, static_cast<QLineEdit*>(edtPass)})
        e->setReadOnly(true);
    btnNomeBase->setEnabled(false);
    edtDLL->setEnabled(false);
    btnDLL->setEnabled(false);
    spFirebird->setEnabled(false);
    showServerFigures();
}

// Adds one row to the server group. The translation key swaps the name's first three characters
// for "lbl", so "valVersao" becomes "lblVersao", and the UTF-8 caption is the fallback text.
void TfrmInformacoesBase::addFigure(const char* name, const char* caption, const QString& value) {
    auto* form = static_cast<QFormLayout*>(gbServidor->layout());
    auto* shown = new QLabel(value, gbServidor);
    shown->setObjectName(QLatin1String(name));
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QString key = QStringLiteral("lbl") + QLatin1String(name).mid(3);
    form->addRow(new QLabel(core::lang().text(Section, key, QString::fromUtf8(caption)), gbServidor), shown);
}

// The group is shown before the read, so a failure still appears as a single "Erro:" row holding
// the message, and no figures follow.
void TfrmInformacoesBase::showServerFigures() {
    gbServidor->show();
    DatabaseFigures f;
    try {
        widgets::BusyCursor busy;
        f = DatabaseFigures::read(m_record.Database->attachment());
    } catch (const fb::Error& e) {
        addFigure("valErro", "Erro:", e.message());
        return;
    }
    const QString yes = core::lang().text(Section, QStringLiteral("txtSim"), QStringLiteral("Sim"));
    const QString no = core::lang().text(Section, QStringLiteral("txtNao"), QStringLiteral("Não"));
    addFigure("valVersao", "Versão do servidor:", f.serverVersion);
    addFigure("valODS", "ODS:", f.ods);
    addFigure("valPageSize", "Tamanho da página:", QString::number(f.pageSize));
    addFigure("valDialeto", "Dialeto SQL:", QString::number(f.dialect));
    addFigure("valForcedWrites", "Gravação forçada (Forced Writes):", f.forcedWrites ? yes : no);
    addFigure("valSweep", "Intervalo de limpeza (Sweep):", QString::number(f.sweepInterval));
    addFigure("valCache", "Páginas de cache:", QString::number(f.cachePages));
    addFigure("valCharset", "Conjunto de caracteres padrão:", f.characterSet);
    addFigure("valConexoes", "Conexões:", QString::number(f.attachments));
}

// The values are listed in the field order RegistrationValues aggregate-initialises: server,
// database, connection name, user, password, library, version.
RegistrationValues TfrmInformacoesBase::values() const {
    return {edtServidor->text(), edtNomeBase->text(), edtConexaoBase->text(),   edtUsuario->text(),
            edtPass->text(),     edtDLL->text(),      spFirebird->currentText()};
}

void TfrmInformacoesBase::chooseDatabaseFile() {
    const QString file = widgets::Ask::openFile(
        this, QStringLiteral("Abrir arquivo"),
        QStringLiteral(
            "Banco de dados Firebird (*.FDB)|*.FDB;*.fdb|Banco de dados Interbase (*.GDB)|*.GDB;*.gdb"),
        {}, QStringLiteral("*.FDB"));
    // On cancel nothing changes. A chosen file also replaces any connection name already typed
    // with the one derived from the file.
    if (file.isEmpty())
        return;
    edtNomeBase->setText(file);
    edtConexaoBase->setText(shell::TfrmRegistrarBase::connectionNameFor(file));
}

void TfrmInformacoesBase::chooseLibrary() {
    const QString file = widgets::chooseClientLibrary(this);
    if (!file.isEmpty())
        edtDLL->setText(file);
}

// A connected database is never written back; Ok just closes the dialog. Otherwise the edited
// values are applied to the copied record and handed to the host.
void TfrmInformacoesBase::btnOkClick() {
    // A connected database keeps its registration.
    if (isConnected()) {
        accept();
        return;
    }
    shell::WindowHost* host = shell::WindowHost::instance();
    QString reason;
    // With no host, or a refusal, the dialog stays open. A warning appears only when the host gave
    // a reason.
    if (!host || !host->updateRegistration(values().applyTo(m_record), &reason)) {
        if (!reason.isEmpty())
            widgets::Ask::message(this, reason, windowTitle(), widgets::Ask::Icon::Warning);
        return;
    }
    accept();
}

// "DatabaseInfo" asks for a record, and create dereferences request.record. prepare runs before
// exec so the fields are filled and, if connected, locked.
std::vector<shell::WindowEntry> TfrmInformacoesBase::registrations() {
    shell::WindowEntry info;
    info.command = QStringLiteral("DatabaseInfo");
    info.scope = shell::WindowScope::Dialog;
    info.title = Caption;
    info.formSection = QStringLiteral("frmInformacoesBase");
    info.needs = shell::WindowEntry::Needs::Record;
    info.create = [](const shell::OpenRequest& request) -> QWidget* {
        shell::WindowHost* host = shell::WindowHost::instance();
        TfrmInformacoesBase dialog(*request.record, host ? host->dialogParent() : nullptr);
        dialog.prepare();
        dialog.exec();
        return nullptr;
    };
    return {info};
}

} // namespace qm::services
