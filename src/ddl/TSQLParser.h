#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace qm::ddl {

// One statement of a script: its text (trimmed, with its terminator) and whether it must not be sent to
// the server (a SET TERM line, or a statement with nothing but blanks, comments and its terminator).
class TScripts {
public:
    QString Text;
    bool Skip = false;

    // Marks a SET TERM statement (and an empty one) as skipped; otherwise replaces the given terminator,
    // where it stands outside quotes and comments, by ";".
    void Normalize(const QString& terminator);
};

class TScriptList {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    const std::vector<TScripts>& Items() const { return m_items; }
    const TScripts& operator[](int index) const { return m_items.at(static_cast<size_t>(index)); }

private:
    friend class TSQLParser;
    std::vector<TScripts> m_items;
};

// Cuts an SQL script into statements at the current terminator (";" unless a SET TERM statement changed
// it), outside single-quoted text, double-quoted names and comments ("/* */", and "--" to the line end).
// Lines of one statement are trimmed and joined by a blank (by a line break after a "--" comment and
// inside quoted text, whose content is kept as written).
class TSQLParser {
public:
    const QString& script() const { return m_script; }
    void setScript(const QString& script) { m_script = script; }
    // The current terminator: ";" at the start of every parse.
    const QString& endline() const { return m_endline; }

    // The raw statement texts, in order.
    const QStringList& Statements() const { return m_statements; }
    const TScriptList& ScriptList() const { return m_list; }
    int Count() const { return m_list.Count(); }
    const std::vector<TScripts>& Items() const { return m_list.Items(); }

    void Parse();
    bool IsTerminator(const QString& text) const { return text == m_endline; }
    // The terminator a SET TERM statement sets: the characters after TERM that are neither blanks nor
    // the current terminator ("SET TERM ^ ;" gives "^", "SET TERM !! ;" gives "!!").
    QString ExtractTerminator(const QString& text) const;

    // True when the statement's leading words (after blanks and comments) are SET TERM.
    static bool isSetTerm(const QString& text);

private:
    void addStatement(const QString& buffer);

    QString m_script;
    QString m_endline = QStringLiteral(";");
    QStringList m_statements;
    TScriptList m_list;
};

} // namespace qm::ddl
