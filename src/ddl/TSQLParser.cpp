#include "ddl/TSQLParser.h"

namespace qm::ddl {

namespace {

bool isBlank(QChar c) {
    return c.unicode() <= 32;
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool matchesAt(QStringView text, qsizetype at, QStringView what) {
    return !what.isEmpty() && text.mid(at).startsWith(what);
}

// Where the scanner stands: inside '...' text, a "..." name, a /* */ comment or a -- comment. Each opens
// only outside the others, so a quote inside a comment, or "/*" inside a string, changes nothing.
struct ScanState {
    bool single = false;
    bool dbl = false;
    bool block = false;
    bool line = false;
    bool any() const { return single || dbl || block || line; }
    bool comment() const { return block || line; }

    // Moves over the character at i (two for a comment delimiter) and returns how many were consumed.
    qsizetype step(QStringView text, qsizetype i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (line) {
            if (c == u'\n' || c == u'\r')
                line = false;
        } else if (block) {
            if (c == u'*' && next == u'/') {
                block = false;
                return 2;
            }
        } else if (single) {
            single = c != u'\'';
        } else if (dbl) {
            dbl = c != u'"';
        } else if (c == u'\'') {
            single = true;
        } else if (c == u'"') {
            dbl = true;
        } else if (c == u'/' && next == u'*') {
            block = true;
            return 2;
        } else if (c == u'-' && next == u'-') {
            line = true;
            return 2;
        }
        return 1;
    }
};

// Index just past the leading comments and blanks of a statement.
qsizetype skipBlanksAndComments(QStringView text, qsizetype i) {
    while (i < text.size()) {
        if (isBlank(text[i])) {
            ++i;
        } else if (matchesAt(text, i, u"/*")) {
            const qsizetype end = text.indexOf(u"*/", i + 2);
            i = end < 0 ? text.size() : end + 2;
        } else if (matchesAt(text, i, u"--")) {
            qsizetype end = i + 2;
            while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
                ++end;
            i = end;
        } else {
            break;
        }
    }
    return i;
}

// Index just past the keyword at i (case-insensitive, as a whole word), or -1.
qsizetype matchKeyword(QStringView text, qsizetype i, QStringView keyword) {
    if (text.mid(i, keyword.size()).compare(keyword, Qt::CaseInsensitive) != 0)
        return -1;
    const qsizetype end = i + keyword.size();
    if (end < text.size() && isWordChar(text[end]))
        return -1;
    return end;
}

// Index just past "SET TERM" (or "SET TERMINATOR") when those are the statement's leading words, or -1.
qsizetype setTermEnd(QStringView text) {
    qsizetype i = matchKeyword(text, skipBlanksAndComments(text, 0), u"set");
    if (i < 0)
        return -1;
    const qsizetype word = skipBlanksAndComments(text, i);
    if (word == i)
        return -1;
    const qsizetype end = matchKeyword(text, word, u"terminator");
    return end >= 0 ? end : matchKeyword(text, word, u"term");
}

} // namespace

bool TSQLParser::isSetTerm(const QString& text) {
    return setTermEnd(text) >= 0;
}

QString TSQLParser::ExtractTerminator(const QString& text) const {
    qsizetype start = setTermEnd(text);
    if (start < 0) {
        start = text.indexOf(u"term", 0, Qt::CaseInsensitive);
        if (start < 0)
            return QString();
        start += 4;
    }
    QString rest = text.mid(start);
    if (rest.endsWith(m_endline))
        rest.chop(m_endline.size());
    QString terminator;
    for (const QChar c : std::as_const(rest)) {
        if (!isBlank(c))
            terminator += c;
    }
    // "SET TERM ^ ;" may stand in the middle of a line as "SET TERM ^;": the old terminator is no part
    // of the new one.
    if (terminator != m_endline)
        terminator.remove(m_endline);
    return terminator;
}

void TScripts::Normalize(const QString& terminator) {
    Skip = false;
    if (TSQLParser::isSetTerm(Text)) {
        Skip = true;
        return;
    }
    const bool replace = !terminator.isEmpty() && terminator != QStringLiteral(";");
    QString out;
    if (replace)
        out.reserve(Text.size());
    bool hasContent = false;
    ScanState state;
    const QStringView text(Text);
    qsizetype i = 0;
    while (i < text.size()) {
        if (!state.any() && matchesAt(text, i, terminator)) {
            if (replace)
                out += u';';
            i += terminator.size();
            continue;
        }
        const bool wasComment = state.comment();
        const qsizetype n = state.step(text, i);
        if (!wasComment && !state.comment() && !isBlank(text[i]))
            hasContent = true;
        if (replace)
            out += text.mid(i, n);
        i += n;
    }
    if (replace)
        Text = out;
    // Nothing but blanks, comments and terminators: the server would refuse it as an empty request.
    Skip = !hasContent;
}

void TSQLParser::addStatement(const QString& buffer) {
    m_statements.append(buffer);
    TScripts item;
    item.Text = trimBlanks(buffer);
    m_list.m_items.push_back(std::move(item));
}

void TSQLParser::Parse() {
    m_statements.clear();
    m_list.m_items.clear();
    m_endline = QStringLiteral(";");

    ScanState state;
    QString buffer;
    bool afterLineComment = false;

    auto finishStatement = [&] {
        const bool setTerm = isSetTerm(buffer);
        const QString terminator = setTerm ? ExtractTerminator(buffer) : QString();
        addStatement(buffer);
        m_list.m_items.back().Normalize(m_endline);
        if (!terminator.isEmpty())
            m_endline = terminator;
        buffer.clear();
    };

    const QStringView script(m_script);
    qsizetype pos = 0;
    QStringView lineBreak; // the one that ended the previous line
    while (pos <= script.size()) {
        // One line, without its line break (CR LF, LF or a lone CR).
        qsizetype end = pos;
        while (end < script.size() && script[end] != u'\n' && script[end] != u'\r')
            ++end;
        QStringView line = script.mid(pos, end - pos);
        const qsizetype breakSize =
            end >= script.size()
                ? 0
                : (script[end] == u'\r' && end + 1 < script.size() && script[end + 1] == u'\n' ? 2 : 1);
        const QStringView thisBreak = script.mid(end, breakSize);
        pos = end + qMax<qsizetype>(breakSize, 1);

        const bool inQuote = state.single || state.dbl;
        if (inQuote) {
            // Quoted text goes on over the line break: keep it as written.
            buffer += lineBreak;
        } else {
            qsizetype first = 0;
            while (first < line.size() && isBlank(line[first]))
                ++first;
            line = line.mid(first);
            // A terminator that opens a line joins its statement directly, unless a line comment
            // ended the line before: then it must stand on a line of its own.
            if (!line.isEmpty() && !buffer.isEmpty() &&
                (state.any() || afterLineComment || !matchesAt(line, 0, m_endline)))
                buffer += afterLineComment ? u'\n' : u' ';
        }
        afterLineComment = false;
        qsizetype lineStart = buffer.size();

        qsizetype i = 0;
        while (i < line.size()) {
            if (!state.any() && matchesAt(line, i, m_endline)) {
                buffer += m_endline;
                i += m_endline.size();
                finishStatement();
                lineStart = 0;
                continue;
            }
            const qsizetype n = state.step(line, i);
            buffer += line.mid(i, n);
            i += n;
        }
        if (state.line) {
            state.line = false;
            afterLineComment = true;
        }
        lineBreak = thisBreak;
        if (!state.single && !state.dbl) {
            qsizetype size = buffer.size();
            while (size > lineStart && isBlank(buffer[size - 1]))
                --size;
            buffer.truncate(size);
        }
    }
    if (!trimBlanks(buffer).isEmpty()) {
        addStatement(buffer);
        m_list.m_items.back().Normalize(m_endline);
    }
}

} // namespace qm::ddl
