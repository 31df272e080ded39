#pragma once

#include "comparer/TStatement.h"

#include <QString>
#include <optional>
#include <vector>

namespace qm::comparer {

// One problem the parser found, with its place in the script (line and position count from 1).
struct ScriptParseError {
    QString message;
    int line = 0;
    int pos = 0;
    // "Script: NAME Line:L Pos:P: message" ("Script: NAME" left out when the script has no name).
    QString text(const QString& scriptName) const;
};

// The database clause of CONNECT and CREATE DATABASE: 'name' USER 'u' PASSWORD 'p' ROLE 'r'
// PAGE_SIZE n DEFAULT CHARACTER SET cs. Strings without a keyword fill user, password and role in order.
struct DatabaseClause {
    QString database;
    std::optional<QString> user;
    std::optional<QString> password;
    std::optional<QString> role;
    std::optional<int> pageSize;
    std::optional<QString> charset;
    // Reads the clause from a CONNECT or CREATE DATABASE text; empty database when there is none.
    static DatabaseClause parse(const QString& statementText);
};

// Splits a Firebird script into typed statements. It finds each statement's end by the current
// terminator (";" until SET TERM changes it) and keeps the ";" inside procedure, trigger and block bodies
// (after AS, until the outermost BEGIN ... END closes) from ending the statement. Statements it does not
// recognise are reported and left out; parsing goes on with the next statement.
class TFBScriptParser {
public:
    explicit TFBScriptParser(QString scriptName = {}) : m_scriptName(std::move(scriptName)) {}

    void parse(const QString& text);

    const std::vector<TStatement>& statements() const { return m_statements; }
    const std::vector<ScriptParseError>& errors() const { return m_errors; }
    QStringList errorTexts() const;

    // What the script set, for the engine to take over.
    std::optional<DatabaseClause> database; // from CONNECT or CREATE DATABASE (the first one)
    std::optional<QString> charset;         // SET NAMES
    std::optional<int> dialect;             // SET SQL DIALECT

private:
    struct Token {
        enum Kind { Word, String, Ident, Symbol } kind = Symbol;
        QString text; // upper-cased words, string and identifier contents, the symbol
        qsizetype start = 0;
        qsizetype end = 0;
    };
    struct Classified {
        TStatement st;
        bool drop = false;     // read and left out (COMMIT)
        QString error;         // non-empty: the statement is reported
        qsizetype errorAt = 0; // its place in the text
    };

    void skipBlanks();
    bool atTerminator() const;
    Token readToken();
    void handleSetTerm();
    bool isBodyStatement() const;
    Classified classify(qsizetype endOfText);
    void classifyDdl(Classified& c, size_t verb, int action, const QString& verbText);
    void classifyDescription(Classified& c);
    void addError(const QString& message, qsizetype at);
    int lineOf(qsizetype at) const;

    QString word(size_t i) const;
    std::optional<QString> name(size_t i) const;
    std::optional<QString> string(size_t i) const;

    QString m_scriptName;
    QString m_text;
    qsizetype m_pos = 0;
    QString m_term;
    int m_dialect = 1;
    bool m_blobFile = false;
    std::vector<qsizetype> m_lineStarts;
    std::vector<Token> m_tokens;
    QString m_statementError;
    qsizetype m_statementErrorAt = 0;
    std::vector<TStatement> m_statements;
    std::vector<ScriptParseError> m_errors;
};

} // namespace qm::comparer
