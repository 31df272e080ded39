#include "comparer/SqlText.h"

namespace qm::comparer {

bool endsInLineComment(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool inLineComment = false;
    while (i < n) {
        const QChar c = text[i];
        if (inLineComment) {
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                inLineComment = false;
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            inLineComment = true;
            i += 2;
        } else if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const qsizetype close = text.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside stands for one: the loop reads it as a string that ends and one
            // that starts again, which leaves the same state.
            const qsizetype close = text.indexOf(c, i + 1);
            i = close < 0 ? n : close + 1;
        } else {
            ++i;
        }
    }
    return inLineComment;
}

QString closeLineComment(const QString& text) {
    return endsInLineComment(text) ? text + QStringLiteral("\r\n") : text;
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
            i = close < 0 ? n : close + 2;
        } else {
            break;
        }
    }
    return text.mid(i);
}

} // namespace qm::comparer
