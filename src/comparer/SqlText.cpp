/*
 * Two helpers for SQL text read from the system tables. One ends a trailing line comment with a
 * line break, and the other strips the blanks and comments at the start of a text.
 */
#include "comparer/SqlText.h"

#include "comparer/TStatement.h"

namespace qm::comparer {

QString closeLineComment(const QString& text) {
    return endsInsideLineComment(text) ? text + QStringLiteral("\r\n") : text;
}

QString skipLeadingComments(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (text[i].isSpace()) {
            ++i;
        } else if (text.mid(i, 2) == QLatin1String("--")) {
            while (i < n && text[i] != QLatin1Char('\n'))
                ++i;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype close = text.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed block comment swallows the rest of the text, so the result is empty. A
            // "--" comment stops at its line break, which the next pass then skips as a blank.
            i = close < 0 ? n : close + 2;
        } else {
            break;
        }
    }
    return text.mid(i);
}

} // namespace qm::comparer
