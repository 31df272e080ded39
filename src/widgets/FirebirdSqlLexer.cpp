/*
 * Colours Firebird SQL as a custom QScintilla lexer. styleText scans the requested byte range and
 * gives each token a style. The line state stored on each line records whether the line ends
 * inside a block comment, a string literal or a quoted name, so a later call resumes from the
 * previous line's state. Names given to setObjectNames take the table-name style before keywords
 * are checked. Colours and fonts come from defaultColor, defaultPaper and defaultFont, all based
 * on editorFont.
 */
#include "widgets/FirebirdSqlLexer.h"

#include "core/Identifiers.h"

#include <Qsci/qsciscintilla.h>

#include <QFontDatabase>

#include <cctype>

namespace qm::widgets {

namespace {

// Colours written as the original's BGR integers would show them.
const QColor commentColour(15, 3, 213);
const QColor tableNameColour(0, 125, 0);
const QColor stringPaper(0, 255, 255);

// Where a line ends: in ordinary text, a block comment, a string literal or a quoted name.
enum LineState { InCode = 0, InComment = 1, InString = 2, InQuotedName = 3 };

// Bytes of 0x80 and above count as word bytes, so the UTF-8 bytes of non-ASCII letters stay inside
// one word. '$' and '_' also count.
bool isWordByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || std::isalnum(u) || c == '_' || c == '$';
}

} // namespace

FirebirdSqlLexer::FirebirdSqlLexer(QObject* parent) : QsciLexerCustom(parent) {}

const QSet<QString>& FirebirdSqlLexer::keywords() {
    // Built once, on first use, and shared by every lexer. A function-local static is initialised
    // only once, even across threads.
    static const QSet<QString> words = [] {
        QSet<QString> set = core::reservedWords(3);
        for (const char* word :
             {"ABS",         "ABSOLUTE",     "ACCENT",     "ACOS",        "ACOSH",        "ACTION",
              "ACTIVE",      "AFTER",        "ALWAYS",     "ASC",         "ASCENDING",    "ASCII_CHAR",
              "ASCII_VAL",   "ASIN",         "ASINH",      "ATAN",        "ATAN2",        "ATANH",
              "AUTO",        "AUTONOMOUS",   "BACKUP",     "BEFORE",      "BIN_AND",      "BIN_NOT",
              "BIN_OR",      "BIN_SHL",      "BIN_SHR",    "BIN_XOR",     "BLOCK",        "BODY",
              "BREAK",       "CALLER",       "CASCADE",    "CEIL",        "CEILING",      "CHAR_TO_UUID",
              "COALESCE",    "COLLATION",    "COMMENT",    "COMMITTED",   "COMMON",       "COMPUTED",
              "CONDITIONAL", "CONTAINING",   "CONTINUE",   "COS",         "COSH",         "COT",
              "CSTRING",     "DATA",         "DATABASE",   "DATEADD",     "DATEDIFF",     "DDL",
              "DECODE",      "DECRYPT",      "DENSE_RANK", "DESC",        "DESCENDING",   "DESCRIPTOR",
              "DIFFERENCE",  "DO",           "DOMAIN",     "ENCRYPT",     "ENGINE",       "ENTRY_POINT",
              "EXCEPTION",   "EXIT",         "EXP",        "FIRST",       "FIRST_VALUE",  "FIRSTNAME",
              "FLOOR",       "FOLLOWING",    "FREE_IT",    "GEN_ID",      "GEN_UUID",     "GENERATED",
              "GENERATOR",   "GRANTED",      "HASH",       "IDENTITY",    "IGNORE",       "IIF",
              "INACTIVE",    "INCREMENT",    "INPUT_TYPE", "ISOLATION",   "KEY",          "LAG",
              "LAST",        "LAST_VALUE",   "LASTNAME",   "LEAD",        "LEAVE",        "LENGTH",
              "LEVEL",       "LIFETIME",     "LIMBO",      "LINGER",      "LIST",         "LN",
              "LOCK",        "LOG",          "LOG10",      "LPAD",        "MANUAL",       "MAPPING",
              "MATCHED",     "MATCHING",     "MAXVALUE",   "MIDDLENAME",  "MILLISECOND",  "MINVALUE",
              "MOD",         "MODULE_NAME",  "NAME",       "NAMES",       "NEXT",         "NTH_VALUE",
              "NULLIF",      "NULLS",        "OPTION",     "OS_NAME",     "OUTPUT_TYPE",  "OVERFLOW",
              "OVERLAY",     "PACKAGE",      "PAD",        "PAGE",        "PAGE_SIZE",    "PAGES",
              "PARTITION",   "PASSWORD",     "PI",         "PLUGIN",      "POWER",        "PRECEDING",
              "PRESERVE",    "PRIVILEGE",    "PRIVILEGES", "PROTECTED",   "RAND",         "RANGE",
              "RANK",        "READ",         "REPLACE",    "REQUESTS",    "RESTART",      "RESTRICT",
              "RETAIN",      "RETURNING",    "REVERSE",    "ROLE",        "ROUND",        "ROW_NUMBER",
              "RPAD",        "SCALAR_ARRAY", "SCHEMA",     "SECURITY",    "SEGMENT",      "SEQUENCE",
              "SERVERWIDE",  "SHADOW",       "SHARED",     "SIGN",        "SIN",          "SINGULAR",
              "SINH",        "SIZE",         "SKIP",       "SNAPSHOT",    "SORT",         "SOURCE",
              "SPACE",       "SQRT",         "STABILITY",  "STARTING",    "STARTS",       "STATEMENT",
              "STATISTICS",  "SUB_TYPE",     "SUBSTRING",  "SUSPEND",     "TAN",          "TANH",
              "TEMPORARY",   "TERM",         "TIES",       "TRANSACTION", "TRUNC",        "TWO_PHASE",
              "TYPE",        "UNCOMMITTED",  "UNDO",       "USAGE",       "UUID_TO_CHAR", "WAIT",
              "WEEK",        "WEEKDAY",      "WORK",       "WRITE",       "YEARDAY"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

// Example: 13 × 72 / 96 gives 9.75 points.
QFont FirebirdSqlLexer::editorFont() {
    // 13 pixels at 96 dots per inch, given in points: the editor component sizes its styles in points.
    constexpr qreal points = 13 * 72.0 / 96.0;
    // Courier New where it is installed, else the first of the common monospaced families that is, else
    // the desktop's own fixed font; font matching may otherwise pick a proportional substitute.
    for (const char* family : {"Courier New", "DejaVu Sans Mono", "Liberation Mono", "Nimbus Mono PS"}) {
        QFont font(QString::fromLatin1(family));
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        font.setPointSizeF(points);
        const QFontInfo chosen(font);
        if (chosen.family() == font.family() && chosen.fixedPitch())
            return font;
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(points);
    return font;
}

QString FirebirdSqlLexer::description(int style) const {
    switch (style) {
    case Default:
        return QStringLiteral("Default");
    case Comment:
        return QStringLiteral("Comment");
    case String:
        return QStringLiteral("String");
    case Number:
        return QStringLiteral("Number");
    case Keyword:
        return QStringLiteral("Keyword");
    case TableName:
        return QStringLiteral("Table name");
    case QuotedIdentifier:
        return QStringLiteral("Quoted identifier");
    case Operator:
        return QStringLiteral("Operator");
    default:
        return QString();
    }
}

QColor FirebirdSqlLexer::defaultColor(int style) const {
    switch (style) {
    case Comment:
        return commentColour;
    case TableName:
        return tableNameColour;
    default:
        return QColor(Qt::black);
    }
}

QColor FirebirdSqlLexer::defaultPaper(int style) const {
    return style == String ? stringPaper : QColor(Qt::white);
}

// Every style shares the editor font. Keywords are bold, comments italic, and table names are
// underlined only while underlining is switched on.
QFont FirebirdSqlLexer::defaultFont(int style) const {
    QFont font = editorFont();
    font.setBold(style == Keyword);
    font.setItalic(style == Comment);
    font.setUnderline(style == TableName && m_underlined);
    return font;
}

// These are the editor's own word characters and are ASCII only, unlike isWordByte, which the
// scanner below uses.
const char* FirebirdSqlLexer::wordCharacters() const {
    return "0123456789_$abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
}

// Names are kept as given for quoted matches and upper-cased for unquoted ones. The whole text is
// then re-styled so existing matches change at once.
void FirebirdSqlLexer::setObjectNames(const QStringList& names) {
    m_names.clear();
    m_upperNames.clear();
    for (const QString& name : names) {
        m_names.insert(name);
        m_upperNames.insert(name.toUpper());
    }
    if (editor())
        editor()->recolor();
}

// Quoted names must match exactly. Unquoted words match without regard to case, by comparing
// upper-cased forms.
bool FirebirdSqlLexer::isObjectName(const QString& name, bool quoted) const {
    return quoted ? m_names.contains(name) : m_upperNames.contains(name.toUpper());
}

void FirebirdSqlLexer::setTableNamesUnderlined(bool underlined) {
    m_underlined = underlined;
    // Applies the table-name font again so the new underline setting takes effect on that style.
    setFont(defaultFont(TableName), TableName);
}

void FirebirdSqlLexer::styleText(int start, int end) {
    QsciScintilla* ed = editor();
    if (!ed || end <= start)
        return;
    // bytes may return fewer bytes than were asked for, so n, the shorter length, bounds every
    // index below.
    const QByteArray bytes = ed->bytes(start, end);
    const qsizetype n = qMin<qsizetype>(bytes.size(), end - start);
    long line = ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
    // The scan resumes in the state stored at the end of the line before start. The first line
    // starts in code.
    int state = line > 0 ? static_cast<int>(ed->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE,
                                                              static_cast<unsigned long>(line - 1)))
                         : InCode;
    startStyling(start);

    // Scans a literal or quoted name closed by q (a doubled q stays inside) from i; returns the index
    // past it and whether it closed.
    auto scanQuoted = [&](qsizetype i, char q, bool& closed) {
        closed = false;
        // The scan stops at a line break even when the quote is unclosed, so the open state is
        // stored for the next line. Example: in 'it''s' the doubled quote is skipped and the scan
        // ends past the final quote.
        while (i < n && bytes[i] != '\n') {
            if (bytes[i] == q) {
                if (i + 1 < n && bytes[i + 1] == q) {
                    i += 2;
                    continue;
                }
                closed = true;
                return i + 1;
            }
            ++i;
        }
        return i;
    };

    qsizetype i = 0;
    while (i < n) {
        const char c = bytes[i];
        const char next = i + 1 < n ? bytes[i + 1] : '\0';
        qsizetype j = i + 1;
        int style = Default;
        // Each line break stores the state its line ends in. The break itself gets the default
        // style.
        if (c == '\n') {
            ed->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, static_cast<unsigned long>(line), state);
            ++line;
        } else if (state == InComment) {
            j = i;
            while (j < n && bytes[j] != '\n') {
                if (bytes[j] == '*' && j + 1 < n && bytes[j + 1] == '/') {
                    j += 2;
                    state = InCode;
                    break;
                }
                ++j;
            }
            style = Comment;
        } else if (state == InString || state == InQuotedName) {
            bool closed = false;
            // A literal or quoted name carried over from an earlier line is continued. The state
            // returns to code only once its closing quote is found.
            j = scanQuoted(i, state == InString ? '\'' : '"', closed);
            style = state == InString ? String : QuotedIdentifier;
            if (closed)
                state = InCode;
        } else if (c == '-' && next == '-') {
            while (j < n && bytes[j] != '\n')
                ++j;
            style = Comment;
        } else if (c == '/' && next == '*') {
            state = InComment;
            j = i + 2;
            style = Comment;
        } else if (c == '\'' || c == '"') {
            bool closed = false;
            j = scanQuoted(i + 1, c, closed);
            if (c == '\'') {
                style = String;
            } else {
                // The quotes are not part of the name. When the name is closed, both quotes are
                // dropped (j - i - 2 bytes); otherwise only the opening one is. Doubled quotes
                // become single before the lookup, and only a closed name can take the table-name
                // style.
                QString name = QString::fromUtf8(bytes.mid(i + 1, j - i - (closed ? 2 : 1)));
                name.replace(QStringLiteral("\"\""), QStringLiteral("\""));
                style = closed && isObjectName(name, true) ? TableName : QuotedIdentifier;
            }
            if (!closed)
                state = c == '\'' ? InString : InQuotedName;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // A number runs on through word bytes and dots, so 1.5E3 or 12abc is a single Number
            // token.
            while (j < n && (isWordByte(bytes[j]) || bytes[j] == '.'))
                ++j;
            style = Number;
        } else if (isWordByte(c)) {
            while (j < n && isWordByte(bytes[j]))
                ++j;
            const QString word = QString::fromUtf8(bytes.mid(i, j - i));
            // Object names are checked before keywords, so a table named like a keyword still
            // shows as a table name.
            if (isObjectName(word, false))
                style = TableName;
            else if (keywords().contains(word.toUpper()))
                style = Keyword;
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            // Whitespace keeps the default style, and any other single byte is an operator.
            style = Operator;
        }
        // Styling moves forward from startStyling in order, so every byte, including whitespace
        // and line breaks, must be styled exactly once.
        setStyling(static_cast<int>(j - i), style);
        i = j;
    }
    // The last line of the range may end without a line break.
    ed->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, static_cast<unsigned long>(line), state);
}

} // namespace qm::widgets
