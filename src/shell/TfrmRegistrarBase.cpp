/*
 * Builds the modal dialog that registers a database with the main window. Its fields take the
 * server, path, connection name, user, password, client library and Firebird version. Leaving the
 * path field or picking a file derives the connection name. The Register button is enabled only
 * while path, name, user and password are all filled, and this is checked on focus-out and on
 * password edits. Preview connects once and fills a tree with each category's object names,
 * without registering anything. Register checks the name against the existing registrations, tests
 * the connection through the main window, adds a node, saves and closes the dialog.
 */
#include "shell/TfrmRegistrarBase.h"

#include "core/Language.h"
#include "core/RegisteredDatabases.h"
#include "fb/Error.h"
#include "shell/ExplorerCategories.h"
#include "shell/TfrmPrincipal.h"
#include "widgets/Ask.h"
#include "widgets/BusyCursor.h"
#include "widgets/ClientLibrary.h"
#include "widgets/TPasswordEdit.h"
#include "widgets/TranslateForm.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm::shell {

namespace {

// The object name lets findChild reach the field, as the main window's host does for edtServer.
QLineEdit* lineEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// The text is decoded as UTF-8 because the label texts contain accented letters.
QLabel* label(QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Moves the edit into a margin-free row with a "..." tool button and returns the row for the form
// layout. The button comes back through the out parameter so the caller can connect it.
QWidget* withButton(QWidget* parent, QLineEdit* edit, const char* buttonName, QToolButton** button) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    edit->setParent(box);
    row->addWidget(edit);
    *button = new QToolButton(box);
    (*button)->setObjectName(QLatin1String(buttonName));
    (*button)->setText(QStringLiteral("..."));
    row->addWidget(*button);
    return box;
}

} // namespace

TfrmRegistrarBase::TfrmRegistrarBase(TfrmPrincipal* main, const QString& databasePath,
                                     const QString& connectionName)
    : QDialog(main), m_main(main) {
    setObjectName(QStringLiteral("frmRegistrarBase"));
    setWindowTitle(QStringLiteral("Registrar nova base de dados"));
    // Being modal, the dialog blocks input to the main window while it is open.
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlHeader"));
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    header->setPalette(pal);
    auto* headerLayout = new QVBoxLayout(header);
    QLabel* title = label(header, "lblTitulo", "Registrar Nova base de dados.");
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    headerLayout->addWidget(title);
    headerLayout->addWidget(
        label(header, "lblSubTitulo", "Assistente para registrar novas bases de dados para uso."));
    outer->addWidget(header);

    auto* body = new QHBoxLayout;
    outer->addLayout(body);
    auto* previewBox = new QGroupBox(QStringLiteral("Pré-Visualizar Base de Dados"), this);
    previewBox->setObjectName(QStringLiteral("pnlPreview"));
    auto* previewLayout = new QVBoxLayout(previewBox);
    tvDatabases = new QTreeWidget(previewBox);
    tvDatabases->setObjectName(QStringLiteral("tvDatabases"));
    tvDatabases->setHeaderHidden(true);
    tvDatabases->setEditTriggers(QAbstractItemView::NoEditTriggers);
    previewLayout->addWidget(tvDatabases);
    body->addWidget(previewBox, 1);

    auto* group = new QGroupBox(QStringLiteral(" Administrador de Conexão "), this);
    group->setObjectName(QStringLiteral("grpConexao"));
    auto* form = new QFormLayout(group);
    edtServer = lineEdit(group, "edtServer");
    edtDBName = lineEdit(group, "edtDBName");
    edtConectionName = lineEdit(group, "edtConectionName");
    edtUser = lineEdit(group, "edtUser");
    edtPass = new widgets::TPasswordEdit(group);
    edtPass->setObjectName(QStringLiteral("edtPass"));
    edtDLL = lineEdit(group, "edtDLL");
    edtDLL->setReadOnly(true);
    edtDLL->setText(core::RegisteredDatabases::defaultLibrary());
    spFirebird = new QComboBox(group);
    spFirebird->setObjectName(QStringLiteral("spFirebird"));
    // Firebird_1_5 is selected first, and the chosen text is stored in the record at registration.
    spFirebird->addItems({QStringLiteral("Firebird_1_5"), QStringLiteral("Firebird_2_0"),
                          QStringLiteral("Firebird_2_1"), QStringLiteral("Firebird_2_5")});
    spFirebird->setCurrentIndex(0);
    QToolButton* dbButton = nullptr;
    QToolButton* dllButton = nullptr;
    form->addRow(label(group, "lblServidor", "Servidor:"), edtServer);
    form->addRow(label(group, "lblBanco", "Nome do banco de dados:"),
                 withButton(group, edtDBName, "btnDBName", &dbButton));
    form->addRow(label(group, "lblConexao", "Nome da conexão:"), edtConectionName);
    form->addRow(label(group, "lblUsuario", "Usuário:"), edtUser);
    form->addRow(label(group, "lblSenha", "Senha:"), edtPass);
    form->addRow(label(group, "lblDLL", "DLL de Conexão:"), withButton(group, edtDLL, "btnDLL", &dllButton));
    form->addRow(label(group, "lblVersao", "Versão do Firebird:"), spFirebird);
    body->addWidget(group, 2);

    auto* buttons = new QHBoxLayout;
    btnTestarConexao = new QPushButton(QStringLiteral("Pré-Vizualizar"), this);
    btnTestarConexao->setObjectName(QStringLiteral("btnTestarConexao"));
    btnTestarConexao->setToolTip(
        QStringLiteral("Visualiza os objetos do banco de dados atual antes de registrá-lo."));
    btnRegConnection = new QPushButton(QStringLiteral("Registrar"), this);
    btnRegConnection->setObjectName(QStringLiteral("btnRegConnection"));
    btnRegConnection->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancel->setObjectName(QStringLiteral("SpTBXButton2"));
    buttons->addWidget(btnTestarConexao);
    buttons->addStretch();
    buttons->addWidget(btnRegConnection);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);

    // User names are typed in upper case.
    connect(edtUser, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText moves the cursor to the end, so the position is saved and restored to keep
        // typing in place.
        const int pos = edtUser->cursorPosition();
        edtUser->setText(text.toUpper());
        edtUser->setCursorPosition(pos);
    });
    // Password changes recheck the button at once; the other three fields recheck on focus-out
    // through eventFilter.
    connect(edtPass, &QLineEdit::textChanged, this, &TfrmRegistrarBase::updateRegisterButton);
    for (QLineEdit* e : {edtDBName, edtConectionName, edtUser})
        e->installEventFilter(this);
    connect(dbButton, &QToolButton::clicked, this, &TfrmRegistrarBase::chooseDatabaseFile);
    connect(dllButton, &QToolButton::clicked, this, &TfrmRegistrarBase::chooseLibrary);
    connect(btnTestarConexao, &QPushButton::clicked, this, &TfrmRegistrarBase::btnTestarConexaoClick);
    connect(btnRegConnection, &QPushButton::clicked, this, &TfrmRegistrarBase::btnRegConnectionClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    widgets::TranslateForm(this, core::lang().LanguageFile);
    // Empty arguments leave their fields blank.
    if (!databasePath.isEmpty())
        edtDBName->setText(databasePath);
    if (!connectionName.isEmpty())
        edtConectionName->setText(connectionName);
    resize(720, 400);
}

// "C:\dados\VENDAS.FDB" and "/dados/VENDAS.FDB" both give "VENDAS.FDB" and then "VENDAS". The last
// four characters are always dropped, so a file name of four characters or fewer gives an empty
// name.
QString TfrmRegistrarBase::connectionNameFor(const QString& databasePath) {
    // The file part of a Windows or a Unix path.
    QString name = databasePath.section(u'/', -1).section(u'\\', -1);
    return name.left(std::max<qsizetype>(0, name.size() - 4));
}

// Returns the base result, so the focus event still reaches the field.
bool TfrmRegistrarBase::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == edtDBName)
            databaseFieldLeft();
        updateRegisterButton();
    }
    return QDialog::eventFilter(watched, event);
}

// Replaces any typed connection name whenever the path field is left non-empty.
void TfrmRegistrarBase::databaseFieldLeft() {
    if (!edtDBName->text().isEmpty())
        edtConectionName->setText(connectionNameFor(edtDBName->text()));
}

void TfrmRegistrarBase::updateRegisterButton() {
    btnRegConnection->setEnabled(!edtDBName->text().isEmpty() && !edtConectionName->text().isEmpty() &&
                                 !edtUser->text().isEmpty() && !edtPass->text().isEmpty());
}

// A cancelled choice changes nothing. A chosen file does what leaving the path field does and also
// rechecks the button.
void TfrmRegistrarBase::chooseDatabaseFile() {
    const QString file =
        widgets::Ask::openFile(this, QStringLiteral("Abrir arquivo"),
                               QStringLiteral("Banco de dados Firebird (*.FDB)|*.FDB;*.fdb|Banco de dados "
                                              "Interbase (*.GDB)|*.GDB;*.gdb|Todos os Arquivos (*.*)|*"),
                               {}, QStringLiteral("*.FDB"));
    if (file.isEmpty())
        return;
    edtDBName->setText(file);
    databaseFieldLeft();
    updateRegisterButton();
}

// Cancelling keeps the current library.
void TfrmRegistrarBase::chooseLibrary() {
    const QString file = widgets::chooseClientLibrary(this);
    if (!file.isEmpty())
        edtDLL->setText(file);
}

// Preview and Register connect with these values; their order follows core::ConnectionValues.
core::ConnectionValues TfrmRegistrarBase::connectionValues() const {
    return {edtDBName->text(), edtServer->text(), edtUser->text(),
            edtPass->text(),   edtDLL->text(),    edtConectionName->text()};
}

// Connects and reads the preview categories, and rebuilds the tree only after reading succeeds; on
// fb::Error the old tree stays and the message is shown. The busy cursor lives inside the try
// block, so it ends before the error box appears.
void TfrmRegistrarBase::btnTestarConexaoClick() {
    std::vector<CategoryContents> contents;
    const std::vector<core::ObjectKind> categories = previewCategories();
    try {
        widgets::BusyCursor busy;
        fb::Attachment preview = fb::Attachment::attach(connectionValues().connectParams());
        contents = readCategories(preview, categories);
    } catch (const fb::Error& e) {
        widgets::Ask::error(this,
                            QStringLiteral("Não foi possível conectar a base de dados!\r") + e.message());
        return;
    }
    tvDatabases->clear();
    // The root is labelled with the connection name as typed, not with the path.
    auto* root = new QTreeWidgetItem(tvDatabases, {edtConectionName->text()});
    root->setIcon(0, TfrmPrincipal::nodeIcon(0));
    for (const CategoryContents& c : contents) {
        // Each category node shows its caption with the count of names, is bold only when it has
        // names, and gets its children in one batch.
        auto* node = new QTreeWidgetItem(root, {categoryCaption(c.category->text, int(c.names.size()))});
        node->setIcon(0, TfrmPrincipal::nodeIcon(c.category->imageIndex));
        QFont f = node->font(0);
        f.setBold(!c.names.isEmpty());
        node->setFont(0, f);
        QList<QTreeWidgetItem*> children;
        for (const QString& name : c.names) {
            auto* child = new QTreeWidgetItem(QStringList{name});
            child->setIcon(0, TfrmPrincipal::nodeIcon(c.category->imageIndex));
            children << child;
        }
        node->addChildren(children);
    }
    root->setExpanded(true);
}

// Checks the trimmed name and the path, and refuses a name that is already registered. It then
// opens a test connection through the main window; a null result stops here and the dialog stays
// open. Only after that is the node added, the list saved and the dialog accepted.
void TfrmRegistrarBase::btnRegConnectionClick() {
    const QString name = edtConectionName->text().trimmed();
    if (name.isEmpty() || edtDBName->text().isEmpty()) {
        widgets::Ask::message(this, QStringLiteral("Informe o nome do banco de dados e o nome da conexão."),
                              QStringLiteral("Registrar"), widgets::Ask::Icon::Warning);
        return;
    }
    // Two registrations under one name would share one section of the file, and one would vanish.
    if (m_main->isConnectionNameTaken(name)) {
        widgets::Ask::message(
            this,
            QStringLiteral("Já existe uma base de dados registrada com o nome de conexão \"%1\". "
                           "Escolha outro nome.")
                .arg(name),
            QStringLiteral("Registrar"), widgets::Ask::Icon::Warning);
        return;
    }
    auto test = m_main->OpenListingConnection(name, connectionValues());
    if (!test)
        return;
    test->detach();
    // The record takes the trimmed name and the Firebird version text from the combo box.
    TItemKind r =
        core::RegisteredDatabases::makeRecord(name, edtDBName->text(), edtServer->text(), edtUser->text(),
                                              edtPass->text(), edtDLL->text(), spFirebird->currentText());
    m_main->AddDatabaseNode(r);
    m_main->SaveRegisteredDatabases();
    accept();
}

} // namespace qm::shell
