/*
 * Exceptions window built on TfrmWorkList. Its ExceptionList model holds one row per exception,
 * and a text page mirrors the current row's message. Sync runs both ways: typing on the page
 * writes the message into the model, and model changes redraw the page unless the page has focus.
 * m_showingMessage stops the page's own setText from being written back. Before saving,
 * prepareSave asks confirmDrops about the original names of renamed rows.
 */
#include "objects/TfrmExceptions.h"

#include "core/Identifiers.h"
#include "objects/ObjectUsage.h"
#include "widgets/Ask.h"
#include "widgets/SqlTextEdit.h"

#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qm::objects {

namespace {

const QString Section = QStringLiteral("frmExceptions");

TfrmWorkList::Names names() {
    return {Section,
            QStringLiteral("Exceções:"),
            core::kind::Excecoes,
            QStringLiteral("Exceções"),
            QStringLiteral("Script de Exceções"),
            QStringLiteral("DROP EXCEPTION "),
            QStringLiteral("Apagando Exception ")};
}

} // namespace

TfrmExceptions::TfrmExceptions(const core::TItemKind& selected, QWidget* parent)
    : TfrmWorkList(selected, new ExceptionList, names(), parent),
      m_list(static_cast<ExceptionList*>(model())) {
    // Message and Description are both memo columns.
    setMemoColumn(ExceptionList::Message);
    setMemoColumn(ExceptionList::Description);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsTextoExcecao"));
    DBSynEdit1 = new widgets::SqlTextEdit;
    DBSynEdit1->setObjectName(QStringLiteral("DBSynEdit1"));
    DBSynEdit1->setReadOnly(true);
    (new QVBoxLayout(page))->addWidget(DBSynEdit1);
    addPage(page, QStringLiteral("Texto da Exceção"));
    // While currentRowChanged is filling the editor, the guard stops that text from being written
    // back into the model as an edit.
    connect(DBSynEdit1, &QsciScintilla::textChanged, this, [this] {
        if (!m_showingMessage)
            m_list->setMessage(currentRow(), DBSynEdit1->text());
    });
    // The message page follows the grid: a value typed in the grid shows there too.
    connect(m_list, &QAbstractItemModel::dataChanged, this, [this] {
        // Nothing is refreshed while the editor has focus, so text the user is typing there is not
        // overwritten by the model change it caused.
        if (!DBSynEdit1->hasFocus())
            currentRowChanged(currentRow());
    });
    finishUi();
    setColumnWidths({{ExceptionList::Name, 180}, {ExceptionList::Message, 320}});
}

void TfrmExceptions::currentRowChanged(int row) {
    // A row outside the model, such as -1 when nothing is selected, shows an empty message.
    const QString message = row >= 0 && row < m_list->rowCount() ? m_list->row(row).message : QString();
    // When the text and the read-only state already match, nothing is set, which also avoids a
    // textChanged signal.
    if (DBSynEdit1->text() == message && DBSynEdit1->isReadOnly() == (row < 0))
        return;
    m_showingMessage = true;
    // The editor is made writable for setText and then set read-only again only when no row is
    // selected.
    DBSynEdit1->setReadOnly(false);
    DBSynEdit1->setText(message);
    DBSynEdit1->setReadOnly(row < 0);
    m_showingMessage = false;
}

void TfrmExceptions::AddException(const QString& name) {
    // A name already in the list returns without reading or any message.
    if (m_list->rowOf(name) >= 0)
        return;
    std::optional<ExceptionRow> row;
    // If the read fails, guarded returns false and nothing is added. An empty result means the
    // database has no such exception.
    if (!guarded([&] { row = ExceptionList::read(transaction(), name); }))
        return;
    if (!row) {
        widgets::Ask::message(this, QStringLiteral("Exceção não encontrada: ") + name,
                              QStringLiteral("Exceções"), widgets::Ask::Icon::Warning);
        return;
    }
    setCurrentRow(m_list->addExisting(*row));
}

void TfrmExceptions::NewExceptionRow() {
    const int row = m_list->newRow();
    tabs->setCurrentIndex(0);
    setCurrentRow(row);
}

void TfrmExceptions::insertRow() {
    NewExceptionRow();
}

bool TfrmExceptions::prepareSave() {
    QStringList renamed;
    for (int row : m_list->renamedRows())
        renamed << m_list->row(row).originalName;
    // With no renamed rows the save goes ahead without asking. Otherwise confirmDrops decides for
    // the original names.
    return renamed.isEmpty() || confirmDrops(QStringLiteral("A exceção"), dependedOn::Exception, renamed);
}

QString TfrmExceptions::saveScript() const {
    return m_list->script();
}

void TfrmExceptions::afterSave() {
    m_list->markSaved(transaction());
}

std::vector<shell::WindowEntry> TfrmExceptions::registrations() {
    return entries<TfrmExceptions>(core::kind::Excecoes, QStringLiteral("Exceções"), Section,
                                   &TfrmExceptions::AddException, &TfrmExceptions::NewExceptionRow);
}

} // namespace qm::objects
