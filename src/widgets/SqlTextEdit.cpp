#include "widgets/SqlTextEdit.h"

#include "core/Identifiers.h"
#include "widgets/FirebirdSqlLexer.h"

#include <QKeyEvent>

#include <algorithm>

namespace qm::widgets {

namespace {

// A word for the proposal ends at any of these (and at line breaks and tabs).
bool endsWord(QChar c) {
    return QStringLiteral("()[]. ,;=<>+-*/|'\"\t\r\n").contains(c);
}

} // namespace

SqlTextEdit::SqlTextEdit(QWidget* parent) : QsciScintilla(parent), m_lexer(new FirebirdSqlLexer(this)) {
    setUtf8(true);
    setLexer(m_lexer);
    setFont(FirebirdSqlLexer::editorFont());
    setMarginType(0, NumberMargin);
    setMarginsFont(FirebirdSqlLexer::editorFont());
    setMarginLineNumbers(0, true);
    setMarginWidth(1, 0);
    setEolMode(EolUnix);
    setWrapMode(WrapNone);
    setScrollWidth(1);
    setScrollWidthTracking(true);
    // The proposal is ours: entries are separated by line breaks (names may hold blanks), matched
    // without regard to case, kept in the order given, hidden when nothing matches.
    SendScintilla(SCI_AUTOCSETSEPARATOR, static_cast<unsigned long>('\n'));
    SendScintilla(SCI_AUTOCSETIGNORECASE, 1UL);
    SendScintilla(SCI_AUTOCSETORDER, 2UL /* SC_ORDER_CUSTOM */);
    SendScintilla(SCI_AUTOCSETAUTOHIDE, 1UL);
    SendScintilla(SCI_AUTOCSETDROPRESTOFWORD, 0UL);
    SendScintilla(SCI_AUTOCSETCANCELATSTART, 1UL);
    connect(this, &QsciScintillaBase::SCN_CHARADDED, this, &SqlTextEdit::charAdded);
    connect(this, qOverload<const char*, int>(&QsciScintillaBase::SCN_AUTOCSELECTION), this,
            &SqlTextEdit::completionChosen);
    connect(this, &QsciScintilla::linesChanged, this, &SqlTextEdit::updateGutterWidth);
    updateGutterWidth();
}

SqlTextEdit::~SqlTextEdit() = default;

void SqlTextEdit::setObjectNames(const QStringList& names) {
    m_objectNames = names;
    m_lexer->setObjectNames(names);
    if (!m_ownCompletionWords)
        m_completionWords = names;
}

void SqlTextEdit::setTableNamesUnderlined(bool underlined) {
    m_lexer->setTableNamesUnderlined(underlined);
}

void SqlTextEdit::setCompletionWords(const QStringList& words) {
    m_completionWords = words;
    m_ownCompletionWords = true;
}

QStringList SqlTextEdit::completionCandidates(const QString& prefix, const QString& qualifier) const {
    const QStringList source =
        !qualifier.isEmpty() && m_qualifiedWords ? m_qualifiedWords(qualifier) : m_completionWords;
    QStringList result;
    for (const QString& word : source) {
        if (word.startsWith(prefix, Qt::CaseInsensitive))
            result << word;
    }
    // Sorted as the list itself compares (upper case), so the entry it selects is the first one shown.
    std::sort(result.begin(), result.end(),
              [](const QString& a, const QString& b) { return a.toUpper() < b.toUpper(); });
    result.removeDuplicates();
    return result;
}

QString SqlTextEdit::wordBeforeCursor(long& wordStart, QString& qualifier) const {
    int line = 0;
    int index = 0;
    getCursorPosition(&line, &index);
    const QString lineText = text(line);
    // index is a byte offset into the line; convert it to characters.
    const int cursor = QString::fromUtf8(lineText.toUtf8().left(index)).size();
    int start = cursor;
    while (start > 0 && !endsWord(lineText[start - 1]))
        --start;
    const QString word = lineText.mid(start, cursor - start);
    qualifier.clear();
    if (start > 0 && lineText[start - 1] == u'.') {
        int qualifierStart = start - 1;
        while (qualifierStart > 0 && !endsWord(lineText[qualifierStart - 1]))
            --qualifierStart;
        qualifier = lineText.mid(qualifierStart, start - 1 - qualifierStart);
    }
    wordStart = SendScintilla(SCI_GETCURRENTPOS) - word.toUtf8().size();
    return word;
}

bool SqlTextEdit::showCompletion() {
    if (isReadOnly())
        return false;
    long wordStart = 0;
    QString qualifier;
    const QString prefix = wordBeforeCursor(wordStart, qualifier);
    const QStringList candidates = completionCandidates(prefix, qualifier);
    if (candidates.isEmpty()) {
        if (isCompletionActive())
            SendScintilla(SCI_AUTOCCANCEL);
        return false;
    }
    const long typed = SendScintilla(SCI_GETCURRENTPOS) - wordStart;
    SendScintilla(SCI_AUTOCSHOW, static_cast<unsigned long>(typed),
                  candidates.join(u'\n').toUtf8().constData());
    return true;
}

bool SqlTextEdit::isCompletionActive() const {
    return SendScintilla(SCI_AUTOCACTIVE) != 0;
}

void SqlTextEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && (event->modifiers() & Qt::ControlModifier)) {
        showCompletion();
        event->accept();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

void SqlTextEdit::charAdded(int ch) {
    if (ch == '.') {
        showCompletion();
    } else if (isCompletionActive()) {
        // Narrow the list to the prefix typed so far; a character that ends a word closes it.
        if (ch < 0x80 && endsWord(QChar(ch)))
            SendScintilla(SCI_AUTOCCANCEL);
        else
            showCompletion();
    }
}

void SqlTextEdit::completionChosen(const char* selection, int position) {
    // A name that needs quotes ("Order Lines", lower case, a reserved word) goes in quoted, over an
    // opening quote the user may have typed already.
    const QString word = QString::fromUtf8(selection);
    if (!core::needsQuotes(word))
        return;
    SendScintilla(SCI_AUTOCCANCEL);
    long start = position;
    if (start > 0 && SendScintilla(SCI_GETCHARAT, static_cast<unsigned long>(start - 1)) == '"')
        --start;
    const QByteArray quoted = core::quoteIdentifier(word).toUtf8();
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(start), SendScintilla(SCI_GETCURRENTPOS));
    SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(quoted.size()), quoted.constData());
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(start + quoted.size()));
}

void SqlTextEdit::updateGutterWidth() {
    setMarginWidth(0, QStringLiteral("0%1").arg(qMax(lines(), 99)));
}

bool SqlTextEdit::hasSelection() const {
    return SendScintilla(SCI_GETSELECTIONEMPTY) == 0;
}

QString SqlTextEdit::textToRun() const {
    return hasSelection() ? selectedText() : text();
}

} // namespace qm::widgets
