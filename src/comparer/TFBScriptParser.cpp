/*
 * Splits a script's text into classified statements plus located errors. parse first records where
 * each line starts, then loops: it skips blanks and comments, reads tokens up to the current
 * terminator, and hands the tokens to classify, which sets the statement's type, object kind,
 * action and names. SET TERM, INPUT and EXIT/QUIT act on the parser itself as they are read: they
 * change the terminator, parse a nested file in place, or stop the loop. The parser's state
 * carries from statement to statement: m_term, m_dialect, m_blobFile, and the database, charset
 * and dialect results. Within a statement, only the first tokenizer error is kept, and it discards
 * that whole statement.
 */
#include "comparer/TFBScriptParser.h"

#include <algorithm>

namespace qm::comparer {

namespace {

// Upper limit on the length of a terminator set by SET TERM. atTerminator compares the terminator
// at every token position, so a longer value is refused rather than stored.
constexpr qsizetype MaxTerminatorLength = 16;

// Only ASCII whitespace counts as blank. Any other space character reaches readToken as a Symbol
// and is reported as an invalid character unless the statement is free text.
bool isBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v';
}

// Only ASCII letters, digits, '_' and '$' build words. A non-ASCII letter ends a word and becomes
// a Symbol token of its own.
bool isWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$';
}

// A character that is not blank, not a word character, not a quote and not in this set is an
// invalid character outside INPUT, OUTPUT and SHOW.
bool isOperator(QChar c) {
    static const QString operators = QStringLiteral("+-*/=<>!^~()[],.;:|?%&@{}#");
    return operators.contains(c);
}

// A double quote gives an Ident token in dialect 3 and a String token otherwise. The other two
// quote characters always give String tokens.
bool isQuote(QChar c) {
    return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`');
}

// Reads a quoted text starting at its opening quote; a doubled quote stands for one. Returns the
// position after the closing quote, or -1 when the text ends first.
qsizetype readQuoted(const QString& text, qsizetype pos, QString& content) {
    // The caller has put pos on a quote character; text[pos] is read without a bounds check.
    const QChar quote = text[pos];
    content.clear();
    qsizetype i = pos + 1;
    const qsizetype n = text.size();
    while (i < n) {
        if (text[i] == quote) {
            // Example: 'it''s' yields content it's. The doubled quote is skipped as a pair, and
            // the return value points just past the final quote.
            if (i + 1 < n && text[i + 1] == quote) {
                content += quote;
                i += 2;
                continue;
            }
            return i + 1;
        }
        content += text[i++];
    }
    return -1;
}

} // namespace

// Builds "Script: a.sql Line:3 Pos:5: message". The "Script: ..." prefix is left out when no
// script name was recorded.
QString ScriptParseError::text() const {
    QString where;
    if (!script.isEmpty())
        where = QStringLiteral("Script: ") + script + QLatin1Char(' ');
    return where + QStringLiteral("Line:") + QString::number(line) + QStringLiteral(" Pos:") +
           QString::number(pos) + QStringLiteral(": ") + message;
}

QString ScriptParseError::linesText(const QString& mainScript) const {
    QString text = firstLine == lastLine ? QStringLiteral("line %1").arg(firstLine)
                                         : QStringLiteral("lines %1 to %2").arg(firstLine).arg(lastLine);
    if (!script.isEmpty() && script != mainScript)
        text += QStringLiteral(" of ") + script;
    return text;
}

// Parses the text with a fresh parser, so no terminator, dialect or database from another parse
// carries over.
DatabaseClause DatabaseClause::parse(const QString& statementText) {
    // The clause is read with the parser's own tokenizer so that comments and doubled quotes count.
    TFBScriptParser parser;
    DatabaseClause clause;
    QString text = statementText;
    // A lone statement: parse it with an end so the parser sees one whole statement.
    parser.parse(text + QStringLiteral("\n;"));
    // database is filled only by a CONNECT or CREATE DATABASE statement. Anything else leaves a
    // default-constructed clause.
    if (parser.database)
        clause = *parser.database;
    return clause;
}

// One formatted line per recorded error, in the order the errors were found.
QStringList TFBScriptParser::errorTexts() const {
    QStringList list;
    for (const auto& e : m_errors)
        list << e.text();
    return list;
}

// Turns text offsets into 1-based line and column numbers through m_lineStarts. The column counts
// from the start of the line that holds at.
void TFBScriptParser::addError(const QString& message, qsizetype at, qsizetype from, qsizetype to) {
    ScriptParseError e;
    e.message = message;
    e.script = m_scriptName;
    e.line = lineOf(at) + 1;
    e.pos = int(at - m_lineStarts[size_t(e.line - 1)]) + 1;
    e.firstLine = lineOf(from) + 1;
    // Using to - 1 stops a range that ends just after a newline from counting the next line. The
    // max keeps lastLine at or after firstLine when the range is empty (to <= from).
    e.lastLine = std::max(e.firstLine, lineOf(std::max(from, to - 1)) + 1);
    // Records how many statements were accepted before this error, so a caller can place the error
    // among them. INPUT shifts this count for errors that come from nested files.
    e.beforeStatement = m_statements.size();
    m_errors.push_back(e);
}

int TFBScriptParser::lineOf(qsizetype at) const {
    const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), at);
    return int(it - m_lineStarts.begin()) - 1;
}

void TFBScriptParser::skipBlanks() {
    const qsizetype n = m_text.size();
    while (m_pos < n) {
        const QChar c = m_text[m_pos];
        if (isBlank(c)) {
            ++m_pos;
        } else if (c == QLatin1Char('-') && m_pos + 1 < n && m_text[m_pos + 1] == QLatin1Char('-') &&
                   !atTerminator()) {
            // Stops at the line break without consuming it. The next pass skips it as a blank.
            while (m_pos < n && m_text[m_pos] != QLatin1Char('\n') && m_text[m_pos] != QLatin1Char('\r'))
                ++m_pos;
        } else if (c == QLatin1Char('/') && m_pos + 1 < n && m_text[m_pos + 1] == QLatin1Char('*') &&
                   !atTerminator()) {
            // An unclosed block comment swallows the rest of the text. m_pos jumps to the end, and
            // the error is reported by whichever loop in parse sees it.
            const qsizetype close = m_text.indexOf(QStringLiteral("*/"), m_pos + 2);
            if (close < 0) {
                // Only the statement's first error is kept. Later ones are dropped because the
                // whole statement is discarded anyway.
                if (m_statementError.isEmpty()) {
                    m_statementError = QStringLiteral("Missing: */");
                    m_statementErrorAt = m_pos;
                }
                m_pos = n;
            } else {
                m_pos = close + 2;
            }
        } else {
            return;
        }
    }
}

// An empty terminator never matches. The comparison runs on a view of the remaining text without
// copying it.
bool TFBScriptParser::atTerminator() const {
    return !m_term.isEmpty() && QStringView(m_text).mid(m_pos).startsWith(m_term);
}

// Precondition: m_pos is inside the text and on a non-blank, non-comment character, as parse calls
// this only after skipBlanks. start and end are offsets into m_text, and the statement text and
// error positions are cut from them.
TFBScriptParser::Token TFBScriptParser::readToken() {
    Token t;
    t.start = m_pos;
    const QChar c = m_text[m_pos];
    // A q or Q directly followed by a quote and a non-blank opening character starts an
    // alternative-quote literal. Otherwise the q is read as an ordinary word.
    if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && m_pos + 2 < m_text.size() &&
        m_text[m_pos + 1] == QLatin1Char('\'') && !isBlank(m_text[m_pos + 2])) {
        // Q'<x>...<x>': the text between a start character and its partner, quotes and all.
        t.kind = Token::String;
        const QChar open = m_text[m_pos + 2];
        const QString pairs = QStringLiteral("([{<)]}>");
        const qsizetype pair = pairs.indexOf(open);
        // Opening brackets map to their partners; any other character closes itself. Example:
        // Q'{a'b}' gives open '{', pair index 2 and close '}'. The search for "}'" gives the text
        // a'b, and m_pos moves past the final quote.
        const QChar close = pair >= 0 && pair < 4 ? pairs[pair + 4] : open;
        // The search starts after the opening character, so in Q'!!' the closing "!'" is found at
        // once and the text is empty.
        const qsizetype end = m_text.indexOf(QString(close) + QLatin1Char('\''), m_pos + 3);
        if (end < 0) {
            if (m_statementError.isEmpty()) {
                m_statementError = QStringLiteral("Missing: ") + close + QLatin1Char('\'');
                m_statementErrorAt = m_pos;
            }
            m_pos = m_text.size();
        } else {
            // The stored text leaves out the opening and closing characters. Doubled quotes inside
            // it are not collapsed.
            t.text = m_text.mid(m_pos + 3, end - m_pos - 3);
            m_pos = end + 2;
        }
        t.end = m_pos;
        return t;
    }
    if (isWordChar(c)) {
        t.kind = Token::Word;
        qsizetype i = m_pos;
        while (i < m_text.size() && isWordChar(m_text[i]))
            ++i;
        // Words are upper-cased, so keyword checks elsewhere ignore case and unquoted names come
        // out in upper case.
        t.text = m_text.mid(m_pos, i - m_pos).toUpper();
        m_pos = i;
    } else if (isQuote(c)) {
        // Quoted text keeps its case and has doubled quotes collapsed by readQuoted. An unclosed
        // quote records an error and consumes the rest of the text.
        t.kind = (c == QLatin1Char('"') && m_dialect == 3) ? Token::Ident : Token::String;
        const qsizetype after = readQuoted(m_text, m_pos, t.text);
        if (after < 0) {
            if (m_statementError.isEmpty()) {
                m_statementError = QStringLiteral("Missing: ") + c;
                m_statementErrorAt = m_pos;
            }
            m_pos = m_text.size();
        } else {
            m_pos = after;
        }
    } else {
        // Any other single character, including operators, becomes a one-character Symbol token.
        t.kind = Token::Symbol;
        t.text = c;
        // The file names and words of INPUT, OUTPUT and SHOW may hold any character.
        if (!isOperator(c) && m_statementError.isEmpty() && !isFreeTextCommand()) {
            m_statementError = QStringLiteral("Invalid char in source text: \"") + c + QStringLiteral("\".");
            m_statementErrorAt = m_pos;
        }
        ++m_pos;
    }
    t.end = m_pos;
    return t;
}

// Runs after the SET TERM words have been read. The new terminator is the run of characters up to
// a blank or the first character of the current terminator. Example: with ";" current, "SET TERM
// ^;" gives "^", the ";" ends the statement, and "^" is used from then on. With "^" current, "SET
// TERM ; ^" gives ";".
void TFBScriptParser::handleSetTerm(qsizetype start) {
    const qsizetype n = m_text.size();
    while (m_pos < n && isBlank(m_text[m_pos]))
        ++m_pos;
    const qsizetype from = m_pos;
    while (m_pos < n && !isBlank(m_text[m_pos]) && m_text[m_pos] != m_term[0])
        ++m_pos;
    QString newTerm = m_text.mid(from, m_pos - from);
    // A terminator is a few characters; a longer one is a mistake (and would slow every later check).
    if (newTerm.isEmpty() || newTerm.size() > MaxTerminatorLength) {
        // Nothing is changed on this error: newTerm is cleared, so the old terminator stays.
        addError(QStringLiteral("Missing: terminator"), from, start, m_pos);
        newTerm.clear();
    }
    skipBlanks();
    // The SET TERM statement itself must end with the old terminator. The switch to the new one
    // comes only after it.
    if (atTerminator()) {
        m_pos += m_term.size();
    } else if (m_pos < n) {
        // When the old terminator is missing, the rest of the line is skipped and reported. A
        // valid new terminator still takes effect.
        const qsizetype at = m_pos;
        // Go on after the rest of the line.
        while (m_pos < n && m_text[m_pos] != QLatin1Char('\n') && m_text[m_pos] != QLatin1Char('\r'))
            ++m_pos;
        addError(QStringLiteral("Missing: ") + m_term, at, start, m_pos);
    }
    if (!newTerm.isEmpty())
        m_term = newTerm;
}

// Gives an empty string for an index past the end or for a token that is not a word, so keyword
// comparisons there simply fail.
QString TFBScriptParser::word(size_t i) const {
    return i < m_tokens.size() && m_tokens[i].kind == Token::Word ? m_tokens[i].text : QString();
}

// A name may be a word (already upper-cased), a dialect-3 identifier, or a double-quoted string in
// other dialects. Single-quoted strings are not names.
std::optional<QString> TFBScriptParser::name(size_t i) const {
    if (i >= m_tokens.size())
        return std::nullopt;
    const Token& t = m_tokens[i];
    if (t.kind == Token::Word || t.kind == Token::Ident)
        return t.text;
    // In dialect 1 a double-quoted name is read as a string; take it as the name all the same.
    if (t.kind == Token::String && m_text[t.start] == QLatin1Char('"'))
        return t.text;
    return std::nullopt;
}

// Only String tokens count, which includes double-quoted text outside dialect 3.
std::optional<QString> TFBScriptParser::string(size_t i) const {
    if (i < m_tokens.size() && m_tokens[i].kind == Token::String)
        return m_tokens[i].text;
    return std::nullopt;
}

// Looks only at the tokens read so far. parse calls it while the statement is still being read, to
// decide whether ";" belongs to a body.
bool TFBScriptParser::isBodyStatement() const {
    const QString w0 = word(0);
    size_t i = 1;
    if (w0 == QLatin1String("EXECUTE"))
        return word(1) == QLatin1String("BLOCK");
    // CREATE OR ALTER puts the object word at index 3; CREATE, ALTER and RECREATE put it at index
    // 1.
    if (w0 == QLatin1String("CREATE") && word(1) == QLatin1String("OR") && word(2) == QLatin1String("ALTER"))
        i = 3;
    else if (w0 != QLatin1String("CREATE") && w0 != QLatin1String("ALTER") && w0 != QLatin1String("RECREATE"))
        return false;
    const QString what = word(i);
    return what == QLatin1String("PROCEDURE") || what == QLatin1String("TRIGGER") ||
           what == QLatin1String("FUNCTION") || what == QLatin1String("PACKAGE");
}

// Works on the tokens read so far, so the first token of a statement is never exempt from the
// invalid-character check.
bool TFBScriptParser::isFreeTextCommand() const {
    if (m_tokens.empty())
        return false;
    const QString w0 = word(0);
    return w0 == QLatin1String("INPUT") || w0 == QLatin1String("IN") || w0 == QLatin1String("OUTPUT") ||
           w0 == QLatin1String("OUT") || w0 == QLatin1String("SHOW");
}

// Every run restarts from the m_start* settings. A nested parser for INPUT gets these from its
// parent, so it begins with the parent's terminator, dialect and blob-file state.
void TFBScriptParser::parse(const QString& text) {
    m_text = text;
    m_pos = 0;
    m_term = m_startTerm;
    m_dialect = m_startDialect;
    m_blobFile = m_startBlobFile;
    m_statements.clear();
    m_errors.clear();
    database.reset();
    charset.reset();
    dialect.reset();
    exited = false;
    // The chain is seeded only once, with this script's own path or name, so an INPUT of the
    // script into itself is caught.
    if (m_inputChain.isEmpty())
        m_inputChain << (sourcePath.isEmpty() ? m_scriptName : sourcePath);
    // Line starts come after each "\n" and after each "\r" not followed by "\n", so "\r\n" counts
    // once. Example: "a\r\nb" gives starts {0, 3}.
    m_lineStarts.assign(1, 0);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n') ||
            (c == QLatin1Char('\r') && (i + 1 >= text.size() || text[i + 1] != QLatin1Char('\n'))))
            m_lineStarts.push_back(i + 1);
    }

    const qsizetype n = m_text.size();
    // Runs until the text ends or an EXIT or QUIT sets exited. An INPUT file that sets exited
    // stops this loop too.
    while (!exited) {
        // Each statement starts with no tokenizer error. The first error recorded during reading
        // then decides the statement's fate.
        m_statementError.clear();
        skipBlanks();
        if (!m_statementError.isEmpty()) // a comment left open after the last statement
            addError(m_statementError, m_statementErrorAt, m_statementErrorAt, n);
        if (m_pos >= n)
            break;
        if (atTerminator()) { // an empty statement
            m_pos += m_term.size();
            continue;
        }
        // start is the offset of the statement's first token, after leading blanks and comments.
        const qsizetype start = m_pos;
        m_tokens.clear();
        bool setTerm = false;
        bool ended = false;
        // The statement's text runs up to its terminator: a comment that ends it is part of it, as the
        // server keeps it in a stored source.
        qsizetype endOfText = n;
        // Body state: after AS, ";" stays inside until the outermost BEGIN ... END is closed.
        bool seenAs = false, seenBegin = false;
        // depth counts open BEGIN and CASE blocks inside a body, since both close with END.
        int depth = 0;
        for (;;) {
            skipBlanks();
            if (m_pos >= n)
                break;
            if (atTerminator()) {
                // A ";" stays inside a body only when ";" is the terminator, AS was seen, the
                // outermost BEGIN is still open, and the statement is a body statement. Example:
                // "CREATE PROCEDURE P AS BEGIN X = 1; END;" keeps the first ";" as a token and
                // ends at the second. With another terminator, ";" is always just a symbol.
                const bool inBody =
                    m_term == QLatin1String(";") && seenAs && !(seenBegin && depth == 0) && isBodyStatement();
                if (!inBody) {
                    endOfText = m_pos;
                    m_pos += m_term.size();
                    ended = true;
                    break;
                }
            }
            // A ";" inside a body also reaches here and becomes a Symbol token.
            Token t = readToken();
            if (t.kind == Token::Word) {
                // Only the first AS opens body tracking. A ";" read before it ends the statement
                // even for a body statement.
                if (!seenAs && t.text == QLatin1String("AS")) {
                    seenAs = true;
                } else if (seenAs) {
                    if (t.text == QLatin1String("BEGIN")) {
                        ++depth;
                        seenBegin = true;
                    } else if (t.text == QLatin1String("CASE")) {
                        // CASE is counted because its END would otherwise close a BEGIN too early.
                        ++depth;
                    } else if (t.text == QLatin1String("END") && depth > 0) {
                        // An END with no open block is ignored, so depth never goes below zero.
                        --depth;
                    }
                }
            }
            m_tokens.push_back(std::move(t));
            // SET TERM is acted on as soon as its two words are read, because the rest of that
            // statement must be split with the terminator that is current now.
            if (m_tokens.size() == 2 && word(0) == QLatin1String("SET") && word(1) == QLatin1String("TERM")) {
                handleSetTerm(start);
                setTerm = true;
                break;
            }
        }
        if (setTerm)
            continue;
        // The text left out when the statement is reported: up to and with its terminator.
        const qsizetype leftOut = m_pos;
        // A tokenizer error drops the whole statement. Its range covers everything from its first
        // token through its terminator.
        if (!m_statementError.isEmpty()) {
            addError(m_statementError, m_statementErrorAt, start, leftOut);
            continue;
        }
        if (m_tokens.empty())
            continue;
        // A body statement that reaches the end of the text with its block still open is reported
        // at the very end. Other statements without a final terminator are still accepted.
        if (!ended && isBodyStatement() && seenAs && !(seenBegin && depth == 0)) {
            addError(QStringLiteral("Missing: END"), n, start, n);
            continue;
        }
        const QString w0 = word(0);
        // INPUT is handled before classification, since its file name may hold any characters.
        if (w0 == QLatin1String("INPUT") || w0 == QLatin1String("IN")) {
            input(start, leftOut);
            continue;
        }
        Classified c = classify();
        if (!c.error.isEmpty()) {
            addError(c.error, c.errorAt, start, leftOut);
            // QUIT is always refused by classify, yet it still stops the script.
            if (w0 == QLatin1String("QUIT"))
                exited = true;
            continue;
        }
        // Set only for a COMMIT with nothing after it, which is dropped without an error.
        if (c.drop)
            continue;
        // The stored text runs from the first token to the terminator, trimmed. It keeps comments
        // before the terminator and leaves the terminator out.
        c.st.setText(m_text.mid(start, endOfText - start).trimmed());
        // firstLine is stored 0-based, unlike the 1-based lines in errors; sourcePos is a 1-based
        // column.
        c.st.firstLine = lineOf(start);
        c.st.sourcePos = int(start - m_lineStarts[size_t(c.st.firstLine)]) + 1;
        if (c.st.type == StmtType::Exit)
            exited = true;
        m_statements.push_back(std::move(c.st));
    }
}

void TFBScriptParser::input(qsizetype start, qsizetype end) {
    // INPUT 'file', INPUT "file" or INPUT file (the text as written, with any characters).
    QString fileName;
    // Example: INPUT 'a.sql' gives the unquoted string a.sql. Example: INPUT dir/a.sql splits into
    // words and symbols, so the raw text is cut from the second token to the last. That keeps the
    // original case, which upper-cased word tokens lose.
    if (m_tokens.size() == 2 && m_tokens[1].kind != Token::Word && m_tokens[1].kind != Token::Symbol)
        fileName = m_tokens[1].text;
    else if (m_tokens.size() >= 2)
        fileName = m_text.mid(m_tokens[1].start, m_tokens.back().end - m_tokens[1].start);
    // Errors other than a missing name point at the INPUT word; the missing-name error points just
    // after it.
    const qsizetype at = m_tokens.front().start;
    if (fileName.isEmpty()) {
        addError(QStringLiteral("Missing: file name"), m_tokens.front().end, start, end);
        return;
    }
    // OnInput is the callback that loads the file and fills its resolved name, text and character
    // set, or fills error and returns false.
    if (!OnInput) {
        addError(QStringLiteral("INPUT is not supported here"), at, start, end);
        return;
    }
    ScriptInput file;
    QString error;
    // The file is in the set this script says it is in so far (its SET NAMES), else the one it was read in.
    if (!OnInput(fileName, m_scriptName, charset.value_or(sourceCharset), file, error)) {
        addError(QStringLiteral("INPUT ") + fileName + QStringLiteral(": ") + error, at, start, end);
        return;
    }
    // m_inputChain holds every file being read, from the outermost down, so a file that includes
    // one of its own readers is refused rather than parsed again.
    if (m_inputChain.contains(file.name)) {
        addError(QStringLiteral("INPUT ") + fileName + QStringLiteral(": the file is already being read"), at,
                 start, end);
        return;
    }
    // The file is read as if its text stood here: it starts with this script's terminator and dialect, and
    // what it sets stays set after it.
    TFBScriptParser nested(file.name);
    // The nested parser shares the loader and extends the chain with the new file. It starts from
    // this parser's current terminator, dialect and blob-file setting.
    nested.OnInput = OnInput;
    nested.sourceCharset = file.charset;
    nested.m_inputChain = m_inputChain;
    nested.m_inputChain << file.name;
    nested.m_startTerm = m_term;
    nested.m_startDialect = m_dialect;
    nested.m_startBlobFile = m_blobFile;
    nested.parse(file.text);
    // Nested errors are shifted by the statement count so far, so beforeStatement still places
    // them within the merged list.
    for (ScriptParseError e : nested.m_errors) {
        e.beforeStatement += m_statements.size();
        m_errors.push_back(std::move(e));
    }
    // Statements from deeper files keep the source name they were already given; only unnamed ones
    // take this file's name.
    for (TStatement& st : nested.m_statements) {
        if (st.sourceName.isEmpty())
            st.sourceName = file.name;
        m_statements.push_back(std::move(st));
    }
    // Settings changed inside the file stay changed after it, as if its text stood in place of the
    // INPUT.
    m_term = nested.m_term;
    m_dialect = nested.m_dialect;
    m_blobFile = nested.m_blobFile;
    // For database and charset the first value found wins. For the dialect, the included file's
    // setting replaces this one.
    if (!database && nested.database)
        database = nested.database;
    if (!charset && nested.charset)
        charset = nested.charset;
    if (nested.dialect)
        dialect = nested.dialect;
    // EXIT inside an included file also ends the including script.
    exited = nested.exited;
}

// Fills either c.st or c.error. parse uses the statement only when error is empty, so fields set
// before a failure are ignored.
TFBScriptParser::Classified TFBScriptParser::classify() {
    Classified c;
    TStatement& st = c.st;
    const Token& first = m_tokens.front();
    // Points the error at token at, or just after the last token when at is past the end. m_tokens
    // is never empty here, because parse skips empty statements.
    auto fail = [&](const QString& message, size_t at) {
        c.error = message;
        c.errorAt = at < m_tokens.size() ? m_tokens[at].start : m_tokens.back().end;
    };
    // A statement starting with a symbol, string or identifier is refused. The error shows its
    // first token as written.
    if (first.kind != Token::Word) {
        fail(
            QStringLiteral("Missing/unknown: DDL-statement: ") +
                (first.kind == Token::Symbol ? first.text : m_text.mid(first.start, first.end - first.start)),
            0);
        return c;
    }
    const QString w0 = first.text;
    // The database name is at index 1 after CONNECT and at index 2 after CREATE DATABASE or CREATE
    // SCHEMA. It may be a string or a name.
    auto readDatabase = [&]() {
        DatabaseClause clause;
        size_t i = w0 == QLatin1String("CONNECT") ? 1 : 2;
        if (auto s = string(i); s || name(i)) {
            clause.database = s ? *s : *name(i);
        } else {
            fail(QStringLiteral("Missing: database name"), i);
            return;
        }
        // Example: CONNECT 'x.db' 'u' 'p' sets user u and password p through the keyword-less
        // strings. Words the loop does not know are skipped silently.
        int bare = 0;
        for (++i; i < m_tokens.size(); ++i) {
            const QString w = word(i);
            if (w == QLatin1String("USER") && string(i + 1)) {
                clause.user = *string(++i);
            } else if (w == QLatin1String("PASSWORD") && string(i + 1)) {
                clause.password = *string(++i);
            } else if (w == QLatin1String("ROLE") && (name(i + 1) || string(i + 1))) {
                clause.role = string(i + 1) ? *string(i + 1) : *name(i + 1);
                ++i;
            } else if (w == QLatin1String("PAGE_SIZE")) {
                // PAGE_SIZE accepts an optional "=". The number is a word token because digits are
                // word characters, so toInt reads it; a non-number is skipped.
                if (i + 1 < m_tokens.size() && m_tokens[i + 1].text == QLatin1String("="))
                    ++i;
                bool ok = false;
                const int size = word(i + 1).toInt(&ok);
                if (ok) {
                    clause.pageSize = size;
                    ++i;
                }
            } else if (w == QLatin1String("DEFAULT") && word(i + 1) == QLatin1String("CHARACTER") &&
                       word(i + 2) == QLatin1String("SET") && name(i + 3)) {
                clause.charset = *name(i + 3);
                i += 3;
            } else if (auto s = string(i)) {
                // Strings without their keyword: user, password and role in that order.
                if (bare == 0)
                    clause.user = *s;
                else if (bare == 1)
                    clause.password = *s;
                else if (bare == 2)
                    clause.role = *s;
                // A fourth keyword-less string is counted but not stored.
                ++bare;
            }
        }
        // Only the first database clause of a parse is kept. A later CONNECT is still classified
        // but does not replace it.
        if (!database)
            database = clause;
    };

    if (w0 == QLatin1String("CONNECT")) {
        st.type = StmtType::Connect;
        readDatabase();
    } else if (w0 == QLatin1String("RECONNECT")) {
        st.type = StmtType::Reconnect;
    } else if (w0 == QLatin1String("CREATE") &&
               (word(1) == QLatin1String("DATABASE") || word(1) == QLatin1String("SCHEMA"))) {
        st.type = StmtType::CreateDatabase;
        st.kindCode = ObjKind::Database;
        readDatabase();
    } else if (w0 == QLatin1String("CREATE") && word(1) == QLatin1String("OR") &&
               word(2) == QLatin1String("ALTER")) {
        // CREATE OR ALTER and RECREATE are both treated as a create action.
        classifyDdl(c, 3, Action::Create, QStringLiteral("CREATE"));
    } else if (w0 == QLatin1String("CREATE") || w0 == QLatin1String("RECREATE")) {
        classifyDdl(c, 1, Action::Create, QStringLiteral("CREATE"));
    } else if (w0 == QLatin1String("ALTER")) {
        classifyDdl(c, 1, Action::Alter, QStringLiteral("ALTER"));
    } else if (w0 == QLatin1String("DROP")) {
        classifyDdl(c, 1, Action::Drop, QStringLiteral("DROP"));
    } else if (w0 == QLatin1String("SET")) {
        classifySet(c);
    } else if (w0 == QLatin1String("DECLARE")) {
        // DECLARE EXTERNAL FUNCTION is taken as a create of that function. DECLARE FILTER is
        // accepted with no kind, action or name.
        if (word(1) == QLatin1String("EXTERNAL") && word(2) == QLatin1String("FUNCTION") && name(3)) {
            st.kindCode = ObjKind::ExternalFunction;
            st.actionCode = Action::Create;
            st.objName = *name(3);
        } else if (word(1) != QLatin1String("FILTER")) {
            fail(QStringLiteral("Missing: EXTERNAL FUNCTION"), 1);
        }
    } else if (w0 == QLatin1String("GRANT") || w0 == QLatin1String("REVOKE") ||
               w0 == QLatin1String("REINSERT")) {
        st.type = StmtType::Sql;
    } else if (w0 == QLatin1String("INSERT") || w0 == QLatin1String("UPDATE") ||
               w0 == QLatin1String("DELETE") || w0 == QLatin1String("MERGE")) {
        // The table follows INTO (INSERT, UPDATE OR INSERT, MERGE), FROM (DELETE) or the verb (UPDATE).
        size_t i = 1;
        // Example: UPDATE OR INSERT INTO T moves i to 3, INTO moves it to 4, and T is the name.
        // Only this form reaches i == 4, which marks it as an insert.
        if (w0 == QLatin1String("UPDATE") && word(1) == QLatin1String("OR") &&
            word(2) == QLatin1String("INSERT"))
            i = 3;
        const QString into = word(i);
        if (into == QLatin1String("INTO") || into == QLatin1String("FROM"))
            ++i;
        if (auto t = name(i))
            st.objName = *t;
        else
            fail(QStringLiteral("Missing: table name"), i);
        const bool insert = w0 == QLatin1String("INSERT") || i == 4;
        if (w0 != QLatin1String("MERGE"))
            st.actionCode = insert                          ? Action::Insert
                            : w0 == QLatin1String("UPDATE") ? Action::Update
                                                            : Action::Delete;
        // Blob parameters are looked for only after a SET BLOBFILE. A ":" followed by a word marks
        // one.
        bool blobParams = false;
        for (size_t k = 0; k + 1 < m_tokens.size() && m_blobFile; ++k)
            blobParams =
                blobParams || (m_tokens[k].text == QLatin1String(":") && m_tokens[k + 1].kind == Token::Word);
        // A blob statement takes its type from the action; otherwise a RETURNING clause makes it a
        // query.
        st.type = blobParams      ? (st.actionCode == Action::Insert   ? StmtType::BlobInsert
                                     : st.actionCode == Action::Update ? StmtType::BlobUpdate
                                                                       : StmtType::BlobDelete)
                  : returnsRows() ? StmtType::Query
                                  : StmtType::Sql;
    } else if (w0 == QLatin1String("SELECT") || w0 == QLatin1String("WITH")) {
        st.type = StmtType::Query;
    } else if (w0 == QLatin1String("EXECUTE")) {
        // EXECUTE PROCEDURE needs a name to be accepted. EXECUTE BLOCK becomes a query only when
        // it declares RETURNS before its AS.
        if (word(1) == QLatin1String("PROCEDURE") && name(2)) {
            // Its output parameters, if any, are a row.
            st.type = StmtType::Query;
            st.kindCode = ObjKind::Procedure;
            st.objName = *name(2);
        } else if (word(1) == QLatin1String("BLOCK")) {
            if (returnsRows())
                st.type = StmtType::Query;
        } else {
            fail(QStringLiteral("Missing: PROCEDURE or BLOCK"), 1);
        }
    } else if (w0 == QLatin1String("DESCRIBE") || w0 == QLatin1String("COMMENT")) {
        classifyDescription(c);
    } else if (w0 == QLatin1String("COMMIT")) {
        // The engine commits every statement itself.
        size_t i = 1;
        // Accepts COMMIT, COMMIT WORK, COMMIT RETAIN, COMMIT RETAIN SNAPSHOT, and COMMIT WORK with
        // RETAIN. Any further token is an error pointing at that token.
        if (word(i) == QLatin1String("WORK"))
            ++i;
        if (word(i) == QLatin1String("RETAIN")) {
            ++i;
            if (word(i) == QLatin1String("SNAPSHOT"))
                ++i;
        }
        if (i == m_tokens.size())
            c.drop = true;
        else
            fail(QStringLiteral("Missing: ") + m_term, i);
    } else if (w0 == QLatin1String("ROLLBACK") || w0 == QLatin1String("SAVEPOINT") ||
               (w0 == QLatin1String("RELEASE") && word(1) == QLatin1String("SAVEPOINT")) ||
               w0 == QLatin1String("QUIT")) {
        // Every statement is committed on its own: there is nothing these could undo or mark.
        fail(w0 + QStringLiteral(" is not supported in a script run statement by statement: each statement "
                                 "is committed on its own"),
             0);
    } else if (w0 == QLatin1String("EXIT")) {
        // parse sets exited for this type, so nothing after an EXIT is read.
        st.type = StmtType::Exit;
    } else if (w0 == QLatin1String("SHOW") || w0 == QLatin1String("OUTPUT") || w0 == QLatin1String("OUT")) {
        // What isql displays, and where: nothing here displays results.
        st.type = StmtType::ClientCommand;
    } else {
        // A statement that opens with one of these words gets the DDL message; any other unknown
        // first word gets "Unknown statement".
        static const QStringList keywords = {"BEGIN", "END", "AS",   "FROM",   "WHERE", "AND",  "OR", "NOT",
                                             "ON",    "IS",  "INTO", "VALUES", "THEN",  "ELSE", "DO", "WHEN"};
        fail((keywords.contains(w0) ? QStringLiteral("Missing/unknown: DDL-statement: ")
                                    : QStringLiteral("Unknown statement: ")) +
                 w0,
             0);
    }
    return c;
}

// Handles every statement that starts with SET except SET TERM, which parse consumes earlier.
void TFBScriptParser::classifySet(Classified& c) {
    TStatement& st = c.st;
    auto fail = [&](const QString& message, size_t at) {
        c.error = message;
        c.errorAt = at < m_tokens.size() ? m_tokens[at].start : m_tokens.back().end;
    };
    // isql's display settings (and their short forms): accepted and logged as ignored.
    static const QStringList display = {"LIST",
                                        "ECHO",
                                        "STATS",
                                        "STAT",
                                        "HEADING",
                                        "HEAD",
                                        "COUNT",
                                        "PLAN",
                                        "WARNINGS",
                                        "WNG",
                                        "BLOB",
                                        "BLOBDISPLAY",
                                        "TIME",
                                        "WIDTH",
                                        "ROWCOUNT",
                                        "MAXROWS",
                                        "EXPLAIN",
                                        "SQLDA_DISPLAY",
                                        "EXEC_PATH_DISPLAY",
                                        "PER_TABLE_STATS",
                                        "PER_TAB",
                                        "KEEP_TRAN_PARAMS",
                                        "KEEP_TRAN"};
    const QString w1 = word(1);
    // ON, OFF, or nothing (which switches the setting over).
    auto onOff = [&]() {
        // Example: SET BAIL leaves objName empty, meaning switch the setting over; SET BAIL OFF
        // stores "OFF". A third token other than ON/OFF, or any fourth token, is an error.
        const QString v = word(2);
        if (m_tokens.size() == 2) {
            st.objName.clear();
        } else if (m_tokens.size() == 3 && (v == QLatin1String("ON") || v == QLatin1String("OFF"))) {
            st.objName = v;
        } else {
            fail(QStringLiteral("Missing: ON/OFF"), 2);
        }
    };
    if (w1 == QLatin1String("BAIL")) {
        st.type = StmtType::SetBail;
        onOff();
    } else if (w1 == QLatin1String("PLANONLY")) {
        st.type = StmtType::SetPlanOnly;
        onOff();
    } else if (display.contains(w1) || w1 == QLatin1String("TRANSACTION")) {
        // SET TRANSACTION too: every statement runs in the engine's own transaction.
        st.type = StmtType::ClientCommand;
    } else if (w1 == QLatin1String("AUTODDL")) {
        // AUTODDL needs ON or OFF, and the value is only checked, not stored in objName.
        st.type = StmtType::SetAutoDdl;
        const QString v = word(2);
        if (v != QLatin1String("ON") && v != QLatin1String("OFF"))
            fail(QStringLiteral("Missing: ON/OFF"), 2);
    } else if (w1 == QLatin1String("SQL") && word(2) == QLatin1String("DIALECT")) {
        st.type = StmtType::SetSqlDialect;
        bool ok = false;
        // Only 1, 2 or 3 is accepted. The new dialect affects statements read after this one, for
        // instance whether double quotes give identifiers.
        const int d = word(3).toInt(&ok);
        if (!ok || d < 1 || d > 3) {
            fail(QStringLiteral("Missing: dialect 1, 2 or 3"), 3);
        } else {
            m_dialect = d;
            dialect = d;
        }
    } else if (w1 == QLatin1String("NAMES")) {
        st.type = StmtType::SetNames;
        if (auto cs = name(2)) {
            st.objName = *cs;
            // The character set is kept for INPUT, which loads files in it, and is reported as the
            // script's charset.
            charset = *cs;
        } else {
            fail(QStringLiteral("Missing: character set"), 2);
        }
    } else if (w1 == QLatin1String("GENERATOR")) {
        st.type = StmtType::Sql;
        st.kindCode = ObjKind::Generator;
        st.actionCode = Action::Alter;
        if (auto g = name(2))
            st.objName = *g;
        else
            fail(QStringLiteral("Missing: generator name"), 2);
    } else if (w1 == QLatin1String("STATISTICS") && word(2) == QLatin1String("INDEX")) {
        st.type = StmtType::Sql;
        st.kindCode = ObjKind::Index;
        st.actionCode = Action::Alter;
        if (auto i = name(3))
            st.objName = *i;
        else
            fail(QStringLiteral("Missing: index name"), 3);
    } else if (w1 == QLatin1String("BLOBFILE")) {
        st.type = StmtType::SetBlobFile;
        if (auto f = string(2)) {
            st.objName = *f;
            // From here on, DML statements with ":word" parameters become blob statements.
            m_blobFile = true;
        } else {
            fail(QStringLiteral("Missing: blob file name"), 2);
        }
    } else {
        // The error points at the word after SET, or just after SET when nothing follows.
        fail(QStringLiteral("Unknown SET-statement"), 1);
    }
}

// True when the statement gives back rows: a block with RETURNS before its AS, a DML with RETURNING.
bool TFBScriptParser::returnsRows() const {
    // Only word tokens count, so RETURNS or RETURNING inside strings or quoted names is ignored.
    const bool block = word(0) == QLatin1String("EXECUTE");
    for (const Token& t : m_tokens) {
        if (t.kind != Token::Word)
            continue;
        // For EXECUTE BLOCK, a RETURNS appearing after the AS belongs to the body and does not
        // make it a query.
        if (block && t.text == QLatin1String("AS"))
            return false;
        if (t.text == (block ? QLatin1String("RETURNS") : QLatin1String("RETURNING")))
            return true;
    }
    return false;
}

// verb is the index of the word that names the object kind. action and verbText decide which kinds
// are allowed. On success, kindCode is set and objName is the name after the object words.
void TFBScriptParser::classifyDdl(Classified& c, size_t verb, int action, const QString& verbText) {
    TStatement& st = c.st;
    st.type = StmtType::Sql;
    st.actionCode = action;
    size_t i = verb;
    QString what = word(i);
    const bool create = verbText == QLatin1String("CREATE");
    const bool drop = verbText == QLatin1String("DROP");
    // Words that may stand before INDEX.
    if (!drop) {
        // Index modifiers are skipped. Example: CREATE UNIQUE DESC INDEX IX ON T moves i to the
        // INDEX word and takes IX as the name.
        while (what == QLatin1String("UNIQUE") || what == QLatin1String("ASC") ||
               what == QLatin1String("ASCENDING") || what == QLatin1String("DESC") ||
               what == QLatin1String("DESCENDING"))
            what = word(++i);
    }
    // GLOBAL TEMPORARY TABLE is treated as TABLE, with i moved onto TABLE so the name follows it.
    if (what == QLatin1String("GLOBAL") && word(i + 1) == QLatin1String("TEMPORARY") &&
        word(i + 2) == QLatin1String("TABLE")) {
        i += 2;
        what = QStringLiteral("TABLE");
    }
    if (what == QLatin1String("EXTERNAL") && word(i + 1) == QLatin1String("FUNCTION")) {
        ++i;
        what = QStringLiteral("EXTERNAL FUNCTION");
    }
    // PACKAGE BODY keeps the PACKAGE kind, and CHARACTER SET keeps CHARACTER. Moving i onto the
    // second word makes the name the token after it.
    if (what == QLatin1String("PACKAGE") && word(i + 1) == QLatin1String("BODY"))
        ++i;
    if (what == QLatin1String("CHARACTER") && word(i + 1) == QLatin1String("SET"))
        ++i;
    // Each entry maps an object word to its kind and to the statement type, and records which of
    // CREATE, ALTER and DROP may use it.
    struct Kind {
        const char* word;
        int kind;
        int type;
        bool create, alter, drop;
    };
    // Examples from the flags: ALTER COLLATION and CREATE FILTER are refused, CHARACTER SET allows
    // only ALTER, and DATABASE here allows only ALTER, since CREATE DATABASE is handled before
    // this.
    static const Kind kinds[] = {
        {"DOMAIN", ObjKind::Domain, StmtType::Sql, true, true, true},
        {"TABLE", ObjKind::Table, StmtType::Sql, true, true, true},
        {"VIEW", ObjKind::View, StmtType::Sql, true, true, true},
        {"INDEX", ObjKind::Index, StmtType::Sql, true, true, true},
        {"GENERATOR", ObjKind::Generator, StmtType::Sql, true, true, true},
        {"SEQUENCE", ObjKind::Generator, StmtType::Sql, true, true, true},
        {"EXCEPTION", ObjKind::Exception, StmtType::Sql, true, true, true},
        {"ROLE", ObjKind::Role, StmtType::Sql, true, true, true},
        {"USER", ObjKind::None, StmtType::Sql, true, true, true},
        {"COLLATION", ObjKind::None, StmtType::Sql, true, false, true},
        {"SHADOW", ObjKind::None, StmtType::Sql, true, false, true},
        {"FILTER", ObjKind::None, StmtType::Sql, false, false, true},
        {"EXTERNAL FUNCTION", ObjKind::ExternalFunction, StmtType::Sql, false, true, true},
        {"CHARACTER", ObjKind::None, StmtType::Sql, false, true, false},
        {"DATABASE", ObjKind::Database, StmtType::Sql, false, true, false},
        {"PROCEDURE", ObjKind::Procedure, StmtType::ProcedureBody, true, true, true},
        {"FUNCTION", ObjKind::ExternalFunction, StmtType::ProcedureBody, true, true, true},
        {"PACKAGE", ObjKind::Package, StmtType::ProcedureBody, true, true, true},
        {"TRIGGER", ObjKind::Trigger, StmtType::TriggerBody, true, true, true},
    };
    const QString unknown = drop ? QStringLiteral("Unknown DROP statement")
                                 : QStringLiteral("Unknown ") + verbText + QStringLiteral(" statement.");
    const Kind* found = nullptr;
    for (const Kind& k : kinds) {
        if (what == QLatin1String(k.word)) {
            found = &k;
            break;
        }
    }
    // ALTER is the only verb passed that is neither create nor drop, so the third test checks the
    // alter flag.
    if (!found || (create && !found->create) || (drop && !found->drop) ||
        (!create && !drop && !found->alter)) {
        c.error = unknown;
        c.errorAt = i < m_tokens.size() ? m_tokens[i].start : m_tokens.back().end;
        return;
    }
    st.kindCode = found->kind;
    // A body statement that only changes a trigger's state or position is still a trigger statement.
    st.type = drop ? StmtType::Sql : found->type;
    // ALTER DATABASE names no object, so no name is read.
    if (found->kind == ObjKind::Database)
        return;
    // The name must directly follow the object words. Example: ALTER TRIGGER TR INACTIVE takes TR.
    if (auto n = name(i + 1)) {
        st.objName = *n;
    } else {
        c.error = QStringLiteral("Missing: name");
        c.errorAt = i + 1 < m_tokens.size() ? m_tokens[i + 1].start : m_tokens.back().end;
    }
}

// Reads DESCRIBE <kind> name 'text' or COMMENT ON <kind> name IS 'text'/NULL, and stores the kind,
// the names and the description.
void TFBScriptParser::classifyDescription(Classified& c) {
    TStatement& st = c.st;
    st.type = StmtType::Description;
    st.actionCode = Action::Description;
    const bool comment = word(0) == QLatin1String("COMMENT");
    const QString unknown =
        comment ? QStringLiteral("Unknown Comment-statement") : QStringLiteral("Unknown DESCRIBE statement.");
    auto fail = [&](size_t at) {
        c.error = unknown;
        c.errorAt = at < m_tokens.size() ? m_tokens[at].start : m_tokens.back().end;
    };
    // i walks the tokens. Every failure points at the token where the expected form breaks.
    size_t i = 1;
    if (comment) {
        if (word(1) != QLatin1String("ON"))
            return fail(1);
        i = 2;
    }
    QString what = word(i);
    // EXTERNAL FUNCTION is reduced to FUNCTION, since the kinds table has no entry for the
    // two-word form.
    if (what == QLatin1String("EXTERNAL") && word(i + 1) == QLatin1String("FUNCTION"))
        what = word(++i);
    // For CHARACTER SET and PACKAGE BODY, i moves onto the second word, so the name is read after
    // it.
    if ((what == QLatin1String("CHARACTER") && word(i + 1) == QLatin1String("SET")) ||
        (what == QLatin1String("PACKAGE") && word(i + 1) == QLatin1String("BODY")))
        ++i;
    // COMMENT ON FUNCTION PARAMETER f.p, COMMENT ON PROCEDURE PARAMETER p.p
    if (comment && (what == QLatin1String("FUNCTION") || what == QLatin1String("PROCEDURE")) &&
        word(i + 1) == QLatin1String("PARAMETER"))
        what = word(++i);
    // FIELD is the DESCRIBE form for a column and COLUMN the COMMENT form. Kinds mapped to None
    // are accepted only by COMMENT.
    static const std::pair<const char*, int> kinds[] = {
        {"DATABASE", ObjKind::Database},
        {"DOMAIN", ObjKind::Domain},
        {"TABLE", ObjKind::Table},
        {"VIEW", ObjKind::View},
        {"PROCEDURE", ObjKind::Procedure},
        {"TRIGGER", ObjKind::Trigger},
        {"EXCEPTION", ObjKind::Exception},
        {"GENERATOR", ObjKind::Generator},
        {"SEQUENCE", ObjKind::Generator},
        {"INDEX", ObjKind::Index},
        {"ROLE", ObjKind::Role},
        {"FUNCTION", ObjKind::ExternalFunction},
        {"COLUMN", ObjKind::Column},
        {"FIELD", ObjKind::Column},
        {"PARAMETER", ObjKind::ProcedureParameter},
        {"CHARACTER", ObjKind::None},
        {"COLLATION", ObjKind::None},
        {"FILTER", ObjKind::None},
        {"USER", ObjKind::None},
        {"PACKAGE", ObjKind::Package},
    };
    // -1 marks a kind word missing from the table.
    int kind = -1;
    for (const auto& [w, k] : kinds)
        if (what == QLatin1String(w))
            kind = k;
    // DESCRIBE refuses COLUMN and every None kind; COMMENT refuses FIELD.
    if (kind < 0 || (!comment && (what == QLatin1String("COLUMN") || kind == ObjKind::None)) ||
        (comment && what == QLatin1String("FIELD")))
        return fail(i);
    st.kindCode = kind;
    ++i;
    // A database comment or description has no object name, so the text follows the kind word.
    if (kind != ObjKind::Database) {
        const auto n = name(i);
        if (!n)
            return fail(i);
        st.objName = *n;
        ++i;
        if (comment && (kind == ObjKind::Column || kind == ObjKind::ProcedureParameter)) {
            // COMMENT ON COLUMN table.column, COMMENT ON PARAMETER procedure.parameter
            if (i + 1 >= m_tokens.size() || m_tokens[i].text != QLatin1String(".") || !name(i + 1))
                return fail(i);
            // Example: COMMENT ON COLUMN T.C IS 'x' gives secondName T and objName C; the "." must
            // sit between the two names.
            st.secondName = st.objName;
            st.objName = *name(i + 1);
            i += 2;
        } else if (!comment && (kind == ObjKind::Column || kind == ObjKind::ProcedureParameter)) {
            // DESCRIBE FIELD column TABLE table, DESCRIBE PARAMETER parameter PROCEDURE procedure
            const QString owner = word(i);
            if ((owner != QLatin1String("TABLE") && owner != QLatin1String("VIEW") &&
                 owner != QLatin1String("PROCEDURE")) ||
                !name(i + 1))
                return fail(i);
            st.secondName = *name(i + 1);
            i += 2;
        }
    }
    // COMMENT needs IS before the text. DESCRIBE takes the text directly.
    if (comment) {
        if (word(i) != QLatin1String("IS"))
            return fail(i);
        ++i;
    }
    // NULL is accepted in place of a string and leaves the description unset.
    if (auto d = string(i)) {
        st.description = *d;
    } else if (word(i) != QLatin1String("NULL")) {
        return fail(i);
    }
    // The statement must end right after the text; any extra token is an error pointing at it.
    if (i + 1 != m_tokens.size())
        return fail(i + 1);
}

} // namespace qm::comparer
