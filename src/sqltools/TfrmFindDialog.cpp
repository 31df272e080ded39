/*
 * Connects the text search to one of three kinds of editing control and to a single find dialog
 * for the whole program. TFindText reads the control's whole text, runs TextSearch over it and
 * selects the match it returns. For the Scintilla control it converts between the character
 * offsets the search uses and that control's byte offsets. The dialog is held in a QPointer:
 * Execute() creates it when needed, binds it to the calling component and shows it, and its
 * buttons then drive FindFirst() and FindNext() on that component.
 */
#include "sqltools/TfrmFindDialog.h"

#include "core/Language.h"
#include "widgets/SqlTextEdit.h"
#include "widgets/TranslateForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace qm::sqltools {

namespace {

// The dialog deletes itself on close, so this pointer becomes null and the next Execute() builds a
// new dialog.
QPointer<TfrmFindDialog>& sharedFindDialog() {
    static QPointer<TfrmFindDialog> dialog;
    return dialog;
}

// Scintilla counts UTF-8 bytes; the search counts characters.
int bytePosition(const QString& text, int characters) {
    // For example, the two characters "çã" take four UTF-8 bytes.
    return int(text.left(characters).toUtf8().size());
}

int characterPosition(const QByteArray& utf8, long bytes) {
    return int(QString::fromUtf8(utf8.left(bytes)).size());
}

} // namespace

void TFindText::setSynMemo(widgets::SqlTextEdit* control) {
    m_synMemo = control;
    m_memo = nullptr;
    m_richEdit = nullptr;
}

void TFindText::setMemo(QPlainTextEdit* control) {
    m_memo = control;
    m_synMemo = nullptr;
    m_richEdit = nullptr;
}

void TFindText::setRichEdit(QTextEdit* control) {
    m_richEdit = control;
    m_synMemo = nullptr;
    m_memo = nullptr;
}

QWidget* TFindText::control() const {
    if (m_synMemo)
        return m_synMemo;
    if (m_memo)
        return m_memo;
    return m_richEdit;
}

QString TFindText::text() const {
    if (m_synMemo)
        return m_synMemo->text();
    if (m_memo)
        return m_memo->toPlainText();
    if (m_richEdit)
        return m_richEdit->toPlainText();
    return {};
}

std::optional<TextMatch> TFindText::selection() const {
    int start = 0;
    int end = 0;
    if (m_synMemo) {
        const QByteArray utf8 = m_synMemo->text().toUtf8();
        // Both ends are converted from bytes to characters against the same text, so they match
        // the offsets TextSearch uses.
        start = characterPosition(utf8, m_synMemo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
        end = characterPosition(utf8, m_synMemo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND));
    } else if (m_memo || m_richEdit) {
        const QTextCursor c = m_memo ? m_memo->textCursor() : m_richEdit->textCursor();
        start = c.selectionStart();
        end = c.selectionEnd();
    }
    // A collapsed cursor, with end equal to start, counts as no selection.
    if (end <= start)
        return std::nullopt;
    return TextMatch{start, end - start};
}

void TFindText::select(const TextMatch& match) {
    if (m_synMemo) {
        const QString t = m_synMemo->text();
        m_synMemo->SendScintilla(QsciScintillaBase::SCI_SETSEL, bytePosition(t, match.start),
                                 long(bytePosition(t, match.start + match.length)));
    } else if (m_memo || m_richEdit) {
        QTextCursor c = m_memo ? m_memo->textCursor() : m_richEdit->textCursor();
        c.setPosition(match.start);
        c.setPosition(match.start + match.length, QTextCursor::KeepAnchor);
        if (m_memo)
            m_memo->setTextCursor(c);
        else
            m_richEdit->setTextCursor(c);
    }
}

void TFindText::replaceSelection() {
    auto sel = selection();
    if (!sel)
        return;
    TextMatch inserted = *sel;
    // The returned string is not used; the call sets the span of the text to be inserted and moves
    // the next search past it, and the control itself is edited below.
    m_search.replaceSelection(text(), inserted);
    if (m_synMemo) {
        m_synMemo->replaceSelectedText(m_search.replaceText());
    } else if (m_memo || m_richEdit) {
        QTextCursor c = m_memo ? m_memo->textCursor() : m_richEdit->textCursor();
        c.insertText(m_search.replaceText());
    }
    // Selects the inserted text, using the span computed above.
    select(inserted);
}

void TFindText::setWholeText(const QString& text) {
    if (m_synMemo) {
        // Through the selection, so that one undo step restores the text.
        m_synMemo->selectAll();
        m_synMemo->replaceSelectedText(text);
    } else if (m_memo || m_richEdit) {
        QTextCursor c = m_memo ? m_memo->textCursor() : m_richEdit->textCursor();
        // The cursor's selection covers the whole document, so insertText replaces all of it.
        c.select(QTextCursor::Document);
        c.insertText(text);
    }
}

bool TFindText::selectFound(const std::optional<TextMatch>& match) {
    if (!match)
        return false;
    select(*match);
    return true;
}

bool TFindText::FindFirst() {
    return selectFound(m_search.findFirst(text()));
}

bool TFindText::FindNext() {
    return selectFound(m_search.findNext(text()));
}

void TFindText::Execute() {
    auto& dialog = sharedFindDialog();
    if (!dialog)
        dialog = new TfrmFindDialog(control() ? control()->window() : nullptr);
    // The component is rebound on every call, so the dialog acts on whichever component opened it
    // last.
    dialog->setComponent(this);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

TfrmFindDialog* TfrmFindDialog::instance() {
    return sharedFindDialog();
}

TfrmFindDialog::TfrmFindDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmFindDialog"));
    setWindowTitle(QStringLiteral("Find Text"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Procurar Texto:")), 0, 0);
    edtTexto = new QLineEdit;
    edtTexto->setObjectName(QStringLiteral("edtTexto"));
    layout->addWidget(edtTexto, 0, 1, 1, 2);
    chkCaseSensitive = new QCheckBox(QStringLiteral("Diferenciar Maiúsculas / Minúsculas"));
    chkCaseSensitive->setObjectName(QStringLiteral("chkCaseSensitive"));
    layout->addWidget(chkCaseSensitive, 1, 0, 1, 3);
    btnProcurar = new QPushButton(QStringLiteral("Procurar"));
    btnProcurar->setObjectName(QStringLiteral("btnProcurar"));
    btnProcurarProx = new QPushButton(QStringLiteral("Procurar Próx."));
    btnProcurarProx->setObjectName(QStringLiteral("btnProcurarProx"));
    layout->addWidget(btnProcurar, 2, 1);
    layout->addWidget(btnProcurarProx, 2, 2);
    // The size is fixed to what the layout asks for.
    setFixedSize(sizeHint());
    connect(chkCaseSensitive, &QCheckBox::clicked, this, [this](bool on) {
        if (m_component)
            m_component->setCaseSensitive(on);
    });
    connect(btnProcurar, &QPushButton::clicked, this, [this] {
        if (!m_component)
            return;
        // The edit's text is copied in only by "Procurar"; "Procurar Próx." searches with the text
        // last copied and the stored position.
        m_component->search().setSearchText(edtTexto->text());
        m_component->FindFirst();
    });
    connect(btnProcurarProx, &QPushButton::clicked, this, [this] {
        if (m_component)
            m_component->FindNext();
    });
    widgets::TranslateForm(this, core::lang().LanguageFile);
}

} // namespace qm::sqltools
