/*
 * Shows a DDL text in a modal dialog after it has already been executed, uncommitted, in a DdlRun
 * with its own connection and transaction. "Gravar" commits it, while "Cancelar", Escape and
 * closing roll it back. prepare() must run before the dialog is shown: it opens the run, executes
 * the text and writes any error to the lower memo, which swaps "Gravar" for "Copiar Erro". On the
 * first show the run's table names are read so the text can underline them. RunDDL builds and runs
 * the dialog, unless a runner given to setDdlRunner takes the text instead.
 */
#include "ddl/TfrmExecuteScript.h"

#include "core/Language.h"
#include "fb/Error.h"
#include "widgets/Ask.h"
#include "widgets/SqlTextEdit.h"
#include "widgets/TranslateForm.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

namespace qm::ddl {

TfrmExecuteScript::TfrmExecuteScript(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmExecuteScript"));
    setWindowTitle(QStringLiteral("Executor de Script"));
    setModal(true);

    m_header = new QLabel(QStringLiteral("Script SQL"), this);
    m_header->setObjectName(QStringLiteral("lbScriptSQL"));

    synDDL = new widgets::SqlTextEdit(this);
    synDDL->setObjectName(QStringLiteral("synDDL"));
    synDDL->setReadOnly(true);
    synDDL->setTableNamesUnderlined(true);
    // The text would keep Escape for itself: there it cancels the dialog too.
    synDDL->installEventFilter(this);

    mmErrorInfo = new QPlainTextEdit(this);
    mmErrorInfo->setObjectName(QStringLiteral("mmErrorInfo"));
    mmErrorInfo->setReadOnly(true);
    mmErrorInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmErrorInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmErrorInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(synDDL);
    m_splitter->addWidget(mmErrorInfo);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 1);

    SpTBXButton1 = new QPushButton(QStringLiteral("Gravar"), this);
    SpTBXButton1->setObjectName(QStringLiteral("SpTBXButton1"));
    SpTBXButton2 = new QPushButton(QStringLiteral("Cancelar"), this);
    SpTBXButton2->setObjectName(QStringLiteral("SpTBXButton2"));
    SpTBXButton3 = new QPushButton(QStringLiteral("Copiar Erro"), this);
    SpTBXButton3->setObjectName(QStringLiteral("SpTBXButton3"));
    // Shown only after an error reaches the memo (mmErrorInfoChange).
    SpTBXButton3->hide();
    // Committing a structure change takes a deliberate click: Enter presses no button.
    for (QPushButton* button : {SpTBXButton1, SpTBXButton2, SpTBXButton3}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SpTBXButton3);
    buttons->addStretch(1);
    buttons->addWidget(SpTBXButton1);
    buttons->addWidget(SpTBXButton2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_header);
    layout->addWidget(m_splitter, 1);
    layout->addLayout(buttons);

    connect(SpTBXButton1, &QPushButton::clicked, this, &TfrmExecuteScript::SpTBXButton1Click);
    connect(SpTBXButton2, &QPushButton::clicked, this, &TfrmExecuteScript::SpTBXButton2Click);
    connect(SpTBXButton3, &QPushButton::clicked, this, &TfrmExecuteScript::SpTBXButton3Click);
    connect(mmErrorInfo, &QPlainTextEdit::textChanged, this, &TfrmExecuteScript::mmErrorInfoChange);

    setFixedSize(760, 520);
    widgets::TranslateForm(this, core::lang().LanguageFile);
}

TfrmExecuteScript::~TfrmExecuteScript() = default;

void TfrmExecuteScript::prepare(const core::ConnectionValues& target, const QString& ddlText, bool split,
                                const QString& shownText) {
    // The previous run, with its connection and any undecided transaction, goes away before the
    // new connection opens. If the DdlRun constructor then throws, m_run stays empty, so FormShow,
    // the commit click and reject leave it alone.
    m_run.reset();
    m_run = std::make_unique<DdlRun>(target);
    synDDL->setText(shownText.isEmpty() ? ddlText : shownText);
    // A failing statement does not throw: its text goes to the memo, and that change hides
    // "Gravar". The statements before it stay in the open transaction until reject rolls them
    // back.
    if (!m_run->execute(ddlText, split))
        mmErrorInfo->setPlainText(m_run->errorText());
}

void TfrmExecuteScript::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

void TfrmExecuteScript::FormShow() {
    // showEvent can fire again if the dialog is hidden and reshown, so the names are read only
    // once per dialog.
    if (m_namesLoaded || !m_run)
        return;
    m_namesLoaded = true;
    try {
        synDDL->setObjectNames(m_run->tableNames());
    } catch (const fb::Error&) {
        // The names only colour the text; the memo keeps the script's own error.
    }
}

void TfrmExecuteScript::SpTBXButton1Click() {
    // After a refused commit the transaction stays open. The memo change hides "Gravar", so the
    // only way left is reject, which rolls it back.
    if (m_run && !m_run->commit()) {
        // The server refused the commit: show why and leave only "Cancelar".
        mmErrorInfo->setPlainText(m_run->errorText());
        return;
    }
    m_result = true;
    accept();
}

void TfrmExecuteScript::SpTBXButton2Click() {
    reject();
}

bool TfrmExecuteScript::eventFilter(QObject* watched, QEvent* event) {
    // Only Escape typed in the script text is caught here; every other key and widget passes on to
    // QDialog.
    if (watched == synDDL && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmExecuteScript::reject() {
    if (m_run) {
        try {
            // DdlRun::rollback does nothing when the transaction is no longer active, for example
            // after a successful commit.
            m_run->rollback();
        } catch (const fb::Error& error) {
            widgets::Ask::error(this, error.message());
        }
    }
    m_result = false;
    QDialog::reject();
}

void TfrmExecuteScript::SpTBXButton3Click() {
    QApplication::clipboard()->setText(mmErrorInfo->toPlainText());
}

// No code here shows "Gravar" again, so once the memo has text, this dialog can only roll back.
void TfrmExecuteScript::mmErrorInfoChange() {
    SpTBXButton1->hide();
    SpTBXButton3->show();
}

bool RunDDL(const QString& databasePath, const QString& userName, const QString& password,
            const QString& serverName, const QString& ddlText, const QString& captionSuffix,
            const QString& clientLibrary, bool split) {
    return RunDDL(core::ConnectionValues{databasePath, serverName, userName, password, clientLibrary, {}},
                  ddlText, captionSuffix, split);
}

namespace {

// A function-local static: one runner for the whole program, created empty on first use and
// replaced by setDdlRunner.
DdlRunner& ddlRunner() {
    static DdlRunner runner;
    return runner;
}

} // namespace

void setDdlRunner(DdlRunner runner) {
    ddlRunner() = std::move(runner);
}

bool RunDDL(const core::ConnectionValues& target, const QString& ddlText, const QString& captionSuffix,
            bool split) {
    return RunDDL(target, ddlText, captionSuffix, split, QString());
}

bool RunDDL(const core::ConnectionValues& target, const QString& ddlText, const QString& captionSuffix,
            bool split, const QString& shownText) {
    // Text of blanks only returns false before any connection is opened or any dialog is shown.
    if (ddlText.trimmed().isEmpty())
        return false;
    // A runner that is set replaces the dialog completely; it never receives shownText.
    if (ddlRunner())
        return ddlRunner()(target, ddlText, captionSuffix, split);
    TfrmExecuteScript dialog(QApplication::activeWindow());
    dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" - ") + captionSuffix);
    try {
        // This throws fb::Error mainly when the connection cannot be opened. Statement errors are
        // caught inside execute and shown in the memo instead.
        dialog.prepare(target, ddlText, split, shownText);
    } catch (const fb::Error& error) {
        widgets::Ask::error(QApplication::activeWindow(), error.message());
        return false;
    }
    // exec blocks until "Gravar" accepts or one of the cancelling paths calls reject, which set
    // m_result to true or false.
    dialog.exec();
    return dialog.result();
}

} // namespace qm::ddl
