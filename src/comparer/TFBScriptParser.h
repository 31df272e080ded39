#pragma once

#include "comparer/TStatement.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace qm::comparer {

// One problem the parser found, with its place in the script (line and position count from 1) and the
// lines of the text that is therefore left out of the statement list.
struct ScriptParseError {
    QString message;
    QString script; // the name of the script (or of the INPUT file) it is in
    int line = 0;
    int pos = 0;
    int firstLine = 0; // the lines not executed because of it
    int lastLine = 0;
    size_t beforeStatement = 0; // the index of the statement that follows the text left out
    // "Script: NAME Line:L Pos:P: message" ("Script: NAME" left out when the script has no name).
    QString text() const;
    // "line 3" or "lines 3 to 5", with " of NAME" when it is in another file than mainScript (INPUT).
    QString linesText(const QString& mainScript = {}) const;
};

// A file an INPUT statement names, read and decoded.
struct ScriptInput {
    QString name;    // the name it is known by (its path)
    QString text;    // its text
    QString charset; // the character set it was read in (for the files it names in turn)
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
// (after AS, until the outermost BEGIN ... END closes) from ending the statement. A statement's text is
// the script's text from its first word up to its terminator, comments included. Statements it does not
// recognise are reported and left out; parsing goes on with the next statement. The commands of isql
// scripts are read too: display settings and SHOW/OUTPUT as client commands, SET BAIL and SET PLANONLY,
// INPUT (the named file's statements take its place, through OnInput) and EXIT (the end of the script).
class TFBScriptParser {
public:
    explicit TFBScriptParser(QString scriptName = {}) : m_scriptName(std::move(scriptName)) {}

    // Reads the file an INPUT statement names: fileName as written, relative to the folder of the script
    // named includingScript; charset: the set that script was read in. False with the reason when the
    // file cannot be read. Without it an INPUT statement is reported.
    std::function<bool(const QString& fileName, const QString& includingScript, const QString& charset,
                       ScriptInput& input, QString& error)>
        OnInput;
    QString sourceCharset; // the set the text was read in (handed to OnInput)
    QString sourcePath;    // the script's file as OnInput names files: an INPUT of it is refused

    void parse(const QString& text);

    const std::vector<TStatement>& statements() const { return m_statements; }
    const std::vector<ScriptParseError>& errors() const { return m_errors; }
    QStringList errorTexts() const;

    // What the script set, for the engine to take over.
    std::optional<DatabaseClause> database; // from CONNECT or CREATE DATABASE (the first one)
    std::optional<QString> charset;         // SET NAMES
    std::optional<int> dialect;             // SET SQL DIALECT
    bool exited = false;                    // an EXIT or QUIT ended the script before its end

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
    void handleSetTerm(qsizetype start);
    bool isBodyStatement() const;
    bool isFreeTextCommand() const;
    Classified classify();
    void classifySet(Classified& c);
    void classifyDdl(Classified& c, size_t verb, int action, const QString& verbText);
    void classifyDescription(Classified& c);
    bool returnsRows() const;
    // Reads the file of an INPUT statement and puts its statements in place; errors are reported at it.
    void input(qsizetype start, qsizetype end);
    // at: where the problem is; [from, to): the text left out because of it.
    void addError(const QString& message, qsizetype at, qsizetype from, qsizetype to);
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
    // Where parsing starts: an INPUT file goes on with the terminator and dialect of the script naming it.
    QString m_startTerm = QStringLiteral(";");
    int m_startDialect = 1;
    bool m_startBlobFile = false;
    QStringList m_inputChain; // the scripts being read, outermost first (an INPUT loop is refused)
    std::vector<qsizetype> m_lineStarts;
    std::vector<Token> m_tokens;
    QString m_statementError;
    qsizetype m_statementErrorAt = 0;
    std::vector<TStatement> m_statements;
    std::vector<ScriptParseError> m_errors;
};

} // namespace qm::comparer
