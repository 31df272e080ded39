#pragma once

#include <Qsci/qsciscintilla.h>

#include <QStringList>
#include <functional>

namespace qm::widgets {

class FirebirdSqlLexer;

// The SQL text control of every window that shows or edits SQL: Firebird highlighting, object names
// drawn as table names, a line-number gutter, a monospaced font, and a completion proposal that opens
// with Ctrl+Space or after ".", lists the words that start with the typed prefix, and completes with Tab
// or Enter (a name that needs quotes goes in quoted). Text, read-only mode, selection and the rest are
// QsciScintilla's.
class SqlTextEdit : public QsciScintilla {
    Q_OBJECT
public:
    // Words after "NAME.": the provider gets NAME and returns its members (the columns of a table).
    using QualifiedWords = std::function<QStringList(const QString& qualifier)>;

    explicit SqlTextEdit(QWidget* parent = nullptr);
    ~SqlTextEdit() override;

    // Names drawn as table names (and, unless completion words were given, offered for completion).
    void setObjectNames(const QStringList& names);
    const QStringList& objectNames() const { return m_objectNames; }
    void setTableNamesUnderlined(bool underlined);

    void setCompletionWords(const QStringList& words);
    const QStringList& completionWords() const { return m_completionWords; }
    void setQualifiedWords(QualifiedWords provider) { m_qualifiedWords = std::move(provider); }

    // The entries the proposal offers for a prefix (case-insensitive, sorted, without duplicates).
    QStringList completionCandidates(const QString& prefix, const QString& qualifier = QString()) const;
    // Opens the proposal for the word before the cursor; false when nothing matches.
    bool showCompletion();
    bool isCompletionActive() const;

    FirebirdSqlLexer* sqlLexer() const { return m_lexer; }

    // Whether text is selected now. QsciScintilla's hasSelectedText() is only brought up to date when
    // the control repaints, so it still says yes right after a selection was typed over.
    bool hasSelection() const;
    // What a run takes: the selected text, or the whole text when nothing is selected.
    QString textToRun() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void charAdded(int ch);
    void completionChosen(const char* selection, int position);
    void updateGutterWidth();
    // Byte positions of the word before the cursor and of the qualifier before its ".", if any.
    QString wordBeforeCursor(long& wordStart, QString& qualifier) const;

    FirebirdSqlLexer* m_lexer;
    QStringList m_objectNames;
    QStringList m_completionWords;
    bool m_ownCompletionWords = false;
    QualifiedWords m_qualifiedWords;
};

} // namespace qm::widgets
