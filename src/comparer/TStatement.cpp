/*
 * Gives script statements their type, object and action codes, and turns them into text. It
 * decides which statement types go to the server, and which short action label a log line gets. It
 * splits a statement text into lines and checks whether a text ends inside a "--" comment.
 * TStatement keeps its text as lines, so setText and splitLines share one line-break rule.
 */
#include "comparer/TStatement.h"

#include <QRegularExpression>

namespace qm::comparer {

// Only these eight types return true. Connect, Commit, Comment, ClientCommand, SetBail, Exit and
// any unknown code return false.
bool StmtType::isExecutable(int type) {
    switch (type) {
    case Sql:
    case ProcedureBody:
    case TriggerBody:
    case Description:
    case BlobInsert:
    case BlobUpdate:
    case BlobDelete:
    case Query:
        return true;
    default:
        return false;
    }
}

// Within this namespace, Description means Action::Description (11), not StmtType::Description.
// None, CommentLine and unknown codes give an empty string, so shortDescription then shows the
// bare object name.
QString Action::text(int action) {
    switch (action) {
    case Create:
        return QStringLiteral(": create");
    case Alter:
        return QStringLiteral(": alter");
    case Drop:
        return QStringLiteral(": drop");
    case EmptyBody:
        return QStringLiteral(": empty body");
    case RestoreBody:
        return QStringLiteral(": restore body");
    case CreateEmpty:
        return QStringLiteral(": create empty");
    case EmptyBeforeDrop:
        return QStringLiteral(": empty before drop");
    case Description:
        return QStringLiteral(": description");
    case Insert:
        return QStringLiteral(": insert");
    case Update:
        return QStringLiteral(": update");
    case Delete:
        return QStringLiteral(": delete");
    default:
        return {};
    }
}

QStringList splitLines(const QString& text) {
    // CR LF is listed first so that it counts as one break: "a\r\nb" gives ["a","b"], not
    // ["a","","b"]. An empty text gives one empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineBreak);
}

// Scans left to right and jumps over block comments, Q-quoted literals and quoted texts, so a "--"
// inside them is ignored. For example, "x -- note" gives true, "x -- note\nSELECT 1" gives false,
// and "'a--b'" gives false. An unclosed block comment or quote also returns false.
bool endsInsideLineComment(const QString& text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            while (i < n && text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('\r'))
                ++i;
            // The loop stopped at the end of the text rather than at a line break. Otherwise i
            // rests on the break, and the final else steps past it.
            if (i == n)
                return true;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype close = text.indexOf(QStringLiteral("*/"), i + 2);
            if (close < 0)
                return false;
            i = close + 2;
        } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'') &&
                   i + 2 < n &&
                   (i == 0 || !(text[i - 1].isLetterOrNumber() || text[i - 1] == QLatin1Char('_')))) {
            // Q'<x>...<x>': closed by the partner of its start character and a quote.
            static const QString pairs = QStringLiteral("([{<)]}>");
            // Opening brackets sit at indexes 0 to 3 and their partners four places later. In
            // Q'[it's]', '[' is found at 1 and the closer is "]'". Any other start character
            // closes itself, as in Q'!...!'.
            const qsizetype pair = pairs.indexOf(text[i + 2]);
            const QChar closing = pair >= 0 && pair < 4 ? pairs[pair + 4] : text[i + 2];
            const qsizetype close = text.indexOf(QString(closing) + QLatin1Char('\''), i + 3);
            if (close < 0)
                return false;
            i = close + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n && text[j] != c)
                ++j;
            if (j >= n)
                return false;
            i = j + 1; // a doubled quote reads as two quoted texts in a row
        } else {
            ++i;
        }
    }
    return false;
}

void TStatement::setText(const QString& text) {
    lines = splitLines(text);
}

// With objName "PRICE", secondName "ITEMS" and kind Column, this gives "ITEMS (PRICE): alter"
// whatever actionCode holds. With objName "T1" and action Drop, it gives "T1: drop".
QString TStatement::shortDescription() const {
    if (objName.isEmpty())
        return lines.isEmpty() ? QString() : lines.first();
    if (kindCode == ObjKind::Column)
        return secondName + QStringLiteral(" (") + objName + QStringLiteral(")") +
               Action::text(Action::Alter);
    return objName + Action::text(actionCode);
}

} // namespace qm::comparer
