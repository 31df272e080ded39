/*
 * Reads one view's definition and columns from the system tables and builds the SQL text the view
 * window shows and saves. viewDdl assembles the displayed CREATE VIEW lines from the column names
 * and stored source, and saveViewStatement turns edited text into the single statement sent back.
 * ViewMetadata runs its queries in the caller's transaction, which transaction() starts on first
 * use. LoadViewDDL combines columnNames and source, and LoadViewFields builds one ViewField per
 * result row.
 */
#include "objects/ViewMetadata.h"

#include "comparer/SqlText.h"
#include "comparer/TStatement.h"
#include "core/Identifiers.h"
#include "fb/Statement.h"
#include "tables/TableMetadata.h"

#include <QRegularExpression>

namespace qm::objects {

namespace {

// The one parameter is the view name; a relation that is not a view, or has no stored source,
// yields no row.
const QString SourceStatement = QStringLiteral(
    "SELECT SUBSTRING(RDB$VIEW_SOURCE FROM 1 FOR 100000000) AS RDB$VIEW_SOURCE FROM RDB$RELATIONS  WHERE "
    "RDB$VIEW_SOURCE IS NOT NULL AND RDB$RELATION_NAME = ?");

// The columns of the "Campos" tab with the codes the one type naming reads.
const QString FieldsStatement =
    QStringLiteral("SELECT r.RDB$FIELD_NAME, f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, f.RDB$FIELD_PRECISION,\n"
                   "  f.RDB$FIELD_SCALE, f.RDB$FIELD_LENGTH, f.RDB$CHARACTER_LENGTH, f.RDB$SEGMENT_LENGTH,\n"
                   "  r.RDB$NULL_FLAG, f.RDB$NULL_FLAG\n"
                   "FROM RDB$RELATION_FIELDS r\n"
                   "LEFT JOIN RDB$FIELDS f ON r.RDB$FIELD_SOURCE = f.RDB$FIELD_NAME\n"
                   "WHERE r.RDB$RELATION_NAME = ?\n"
                   "ORDER BY r.RDB$FIELD_POSITION");

} // namespace

QString ViewField::sizeText() const {
    // Only character types get a size; for example, an INTEGER column leaves the cell empty.
    return type.isCharacter() ? QString::number(type.size()) : QString();
}

QString ViewField::precisionText() const {
    return type.isExactNumeric() ? QString::number(type.effectivePrecision()) : QString();
}

QString ViewField::scaleText() const {
    // The stored scale is negated for display, so a stored scale of -2 is shown as 2.
    return type.isExactNumeric() ? QString::number(-type.scale) : QString();
}

QStringList viewDdl(const QString& view, const QStringList& columns, const QString& source) {
    QStringList lines{QStringLiteral("CREATE VIEW ") + core::quoteIdentifier(view) + u'('};
    for (const QString& c : columns)
        lines << QStringLiteral("     ") + core::quoteIdentifier(c) + u',';
    // Turns the trailing comma of the last column line into ")": columns ID and NAME end as "
    // ID," and "     NAME)".
    QString& last = lines.last();
    last.chop(1);
    last += u')';
    lines << QStringLiteral("AS");
    // An empty source puts ";" right after AS; a source ending inside a "--" comment is closed so
    // that the ";" is not swallowed by it.
    if (!source.isEmpty())
        lines << comparer::closeLineComment(source);
    lines << QStringLiteral(";");
    return lines;
}

QString saveViewStatement(const QString& editedText) {
    static const QRegularExpression createView(QStringLiteral("^CREATE\\s+VIEW\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    QString text = editedText;
    // The text goes to the server whole, as it stands: its closing ";" is the editor's, not the server's.
    qsizetype end = text.size();
    // Trailing blanks and line breaks are skipped to find the last real character.
    while (end > 0 && text[end - 1].isSpace())
        --end;
    // The ";" is dropped only when the text before it does not end inside a "--" comment. For "...
    // -- done;" the ";" belongs to the comment and stays.
    if (end > 0 && text[end - 1] == u';' && !comparer::endsInsideLineComment(text.left(end - 1))) {
        text.truncate(end - 1);
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
    }
    // The statement's start in text is found from the length difference, so leading comments stay
    // in place and only the keywords are rewritten.
    const QString statement = comparer::skipLeadingComments(text);
    // The pattern is anchored and case-insensitive, and ends at a word boundary. "create   view"
    // matches and is replaced whole, blanks included, but "CREATE VIEWS" does not match.
    const QRegularExpressionMatch m = createView.match(statement);
    if (m.hasMatch())
        text.replace(text.size() - statement.size(), m.capturedLength(),
                     QStringLiteral("CREATE OR ALTER VIEW"));
    return text;
}

ViewMetadata::ViewMetadata(fb::Transaction& transaction, const QString& view)
    : m_transaction(transaction), m_view(view) {}

fb::Transaction& ViewMetadata::transaction() {
    // Starting the transaction lazily lets callers pass one that is not yet active.
    if (!m_transaction.isActive())
        m_transaction.start();
    return m_transaction;
}

QStringList ViewMetadata::columnNames() {
    // In the order the view defines them: CREATE VIEW names them in that order.
    return tables::TableMetadata(m_transaction, m_view).fieldNames(m_view);
}

QString ViewMetadata::source() {
    fb::Statement st(transaction());
    st.prepare(SourceStatement);
    st.execute({fb::Value(m_view)});
    // Both a missing row and a NULL source give an empty string.
    return st.fetch() && !st.isNull(0) ? st.value(0).toString() : QString();
}

QStringList ViewMetadata::LoadViewDDL() {
    return viewDdl(m_view, columnNames(), source());
}

std::vector<ViewField> ViewMetadata::LoadViewFields() {
    std::vector<ViewField> fields;
    fb::Statement st(transaction());
    st.prepare(FieldsStatement);
    st.execute({fb::Value(m_view)});
    while (st.fetch()) {
        ViewField f;
        // The name is trimmed of the blanks that pad the fixed-width name column.
        f.name = st.value(0).toString().trimmed();
        // Reads the type codes from column 1 onward, in the order the query selects them.
        f.type = core::readColumnType(st, 1);
        f.typeName = core::columnTypeName(f.type, core::TypeNameVariant::View);
        // The column is NOT NULL when either its own flag or its domain's flag is 1. The LEFT JOIN
        // can leave the domain flag NULL.
        f.notNull = (!st.isNull(8) && st.value(8).toString().toInt() == 1) ||
                    (!st.isNull(9) && st.value(9).toString().toInt() == 1);
        fields.push_back(std::move(f));
    }
    return fields;
}

} // namespace qm::objects
