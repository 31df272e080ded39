/*
 * Holds the rows of the generators grid, parses value cells, refreshes current values from the
 * database and writes the save script. Rows come in as existing ones (addExisting,
 * addExistingNames) or as new ones (newRow, then afterInsert sets tag 1), and enteredEdit sets tag
 * 2. script turns inserted or tag-1 rows into CREATE plus SET. A tag-2 row becomes a SET, or, when
 * renamed, a DROP plus a CREATE that restores the start value, increment and comment from
 * definitions readDefinition supplies. markSaved then makes every row unchanged.
 */
#include "objects/GeneratorList.h"

#include "core/Identifiers.h"
#include "fb/Statement.h"
#include "tables/TableDdl.h"

namespace qm::objects {

using core::quoteIdentifier;

namespace {

const QString CRLF = QStringLiteral("\r\n");
// A separator that allDdl puts after each generator: a slash, 60 asterisks and a slash.
const QString Asterisks = u'/' + QString(60, u'*') + u'/';
// Generators read per statement when values are refreshed.
constexpr int ValuesPerStatement = 250;

// An empty value gives empty text, both in the grid and in rowDdl's SET line.
QString valueText(const std::optional<qint64>& value) {
    return value ? QString::number(*value) : QString();
}

QString createLine(const QString& name) {
    return QStringLiteral("CREATE GENERATOR ") + quoteIdentifier(name) + u';';
}

QString setLine(const QString& name, const QString& value) {
    return QStringLiteral("SET GENERATOR ") + quoteIdentifier(name) + QStringLiteral(" TO ") + value + u';';
}

} // namespace

// Blank text clears the value and succeeds. Otherwise only digits are allowed, with an optional
// leading sign, and toLongLong rejects overflow. " -12 " gives -12, while "1e3", "+" and
// "9223372036854775808" fail. On failure the value is left untouched.
bool parseGeneratorValue(const QString& text, std::optional<qint64>& value) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        value.reset();
        return true;
    }
    for (qsizetype i = 0; i < t.size(); ++i)
        if (!t[i].isDigit() && !(i == 0 && (t[i] == u'-' || t[i] == u'+')))
            return false;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
        return false;
    value = v;
    return true;
}

GeneratorList::GeneratorList(QObject* parent) : WorkList(parent) {
    setColumnTitles({QStringLiteral("Nome do Gerador"), QStringLiteral("Valor do Generator")});
}

// When a row already holds the name, its index is returned and nothing is added.
int GeneratorList::addExisting(const QString& name) {
    if (const int at = rowOf(name); at >= 0)
        return at;
    GeneratorRow r;
    r.name = name;
    r.originalName = name;
    return appendExisting(std::move(r));
}

void GeneratorList::addExistingNames(const QStringList& names) {
    // held starts from the stored names and grows as names are added, so a name repeated in the
    // list gets one row. Empty names are skipped, and all new rows are appended in one call.
    QSet<QString> held = storedNames();
    std::vector<GeneratorRow> rows;
    for (const QString& name : names) {
        if (name.isEmpty() || held.contains(name))
            continue;
        held.insert(name);
        GeneratorRow r;
        r.name = name;
        r.originalName = name;
        rows.push_back(std::move(r));
    }
    appendExistingRows(std::move(rows));
}

int GeneratorList::newRow() {
    return append();
}

// The counter never decreases in this code, so successive new rows are named NOVO_GERADOR_1,
// NOVO_GERADOR_2 and so on, even after a save.
void GeneratorList::afterInsert(int row) {
    ++m_counter;
    GeneratorRow& r = rowRef(row);
    r.name = QStringLiteral("NOVO_GERADOR_") + QString::number(m_counter);
    r.inserted = true;
    r.tag = 1;
}

void GeneratorList::enteredEdit(int row) {
    rowRef(row).tag = 2;
}

bool GeneratorList::isNewRow(int row) const {
    return this->row(row).inserted;
}

QString GeneratorList::storedName(int row) const {
    return this->row(row).originalName;
}

QString GeneratorList::rowName(int row) const {
    return this->row(row).name;
}

bool GeneratorList::isRowPending(int row) const {
    return this->row(row).inserted || this->row(row).tag != 0;
}

QVariant GeneratorList::cellData(int row, int column, int role) const {
    const GeneratorRow& r = this->row(row);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return column == Name ? r.name : valueText(r.value);
}

// For the value column, the parser's result is returned, so bad text refuses the edit and keeps
// the old value.
bool GeneratorList::setCellData(int row, int column, const QVariant& value, int) {
    GeneratorRow& r = rowRef(row);
    if (column == Name) {
        r.name = value.toString().trimmed();
        return true;
    }
    return parseGeneratorValue(value.toString(), r.value);
}

// Only saved, untouched rows that are not being edited and have a stored name are read. This keeps
// an edit in progress from being overwritten.
void GeneratorList::refreshValues(fb::Transaction& transaction) {
    std::vector<int> rows;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const GeneratorRow& r = m_rows[size_t(i)];
        if (!r.inserted && r.tag == 0 && i != activeRow() && !r.originalName.isEmpty())
            rows.push_back(i);
    }
    // The rows are read in batches of ValuesPerStatement. For example, 600 rows give statements
    // with 250, 250 and 100 columns. GEN_ID with increment 0 reads a generator without advancing
    // it.
    for (size_t first = 0; first < rows.size(); first += ValuesPerStatement) {
        const size_t last = std::min(rows.size(), first + ValuesPerStatement);
        QStringList columns;
        for (size_t k = first; k < last; ++k)
            columns << QStringLiteral("GEN_ID(") + quoteIdentifier(m_rows[size_t(rows[k])].originalName) +
                           QStringLiteral(", 0)");
        fb::Statement st(transaction);
        st.prepare(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                   QStringLiteral(" FROM RDB$DATABASE"));
        st.execute();
        // If a batch returns no row, it is skipped and its rows keep their old values.
        if (!st.fetch())
            continue;
        for (size_t k = first; k < last; ++k) {
            // Column k - first belongs to row rows[k]. A value that is not int64 becomes empty.
            const fb::Value v = st.value(int(k - first));
            m_rows[size_t(rows[k])].value =
                v.is<int64_t>() ? std::optional<qint64>(v.as<int64_t>()) : std::nullopt;
        }
    }
    if (!rows.empty())
        emit dataChanged(index(0, Value), index(rowCount() - 1, Value));
}

// Only existing rows put in edit and renamed are listed; a renamed new row is simply created.
std::vector<int> GeneratorList::renamedRows() const {
    std::vector<int> list;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const GeneratorRow& r = m_rows[size_t(i)];
        if (!r.inserted && r.tag == 2 && r.name != r.originalName)
            list.push_back(i);
    }
    return list;
}

QString GeneratorList::script(const std::map<QString, GeneratorDefinition>& kept) const {
    QStringList lines;
    for (const GeneratorRow& r : m_rows) {
        // A value left empty is set to zero.
        const QString value = r.value ? QString::number(*r.value) : QStringLiteral("0");
        if (r.tag == 1 || r.inserted) {
            lines << createLine(r.name) << setLine(r.name, value);
        } else if (r.tag == 2) {
            // Example: G1, saved with start 5 and increment 2, is renamed to G2. This writes a
            // DROP of G1, "CREATE GENERATOR G2 START WITH 5 INCREMENT BY 2;", then the SET. With
            // no kept entry the defaults 0 and 1 apply, and no clauses or comment are written.
            if (r.name != r.originalName) {
                // A rename is a drop and a create: what the generator had besides its value is written
                // again.
                const auto it = kept.find(r.originalName);
                const GeneratorDefinition d = it == kept.end() ? GeneratorDefinition{} : it->second;
                QString create = QStringLiteral("CREATE GENERATOR ") + quoteIdentifier(r.name);
                if (d.initialValue != 0)
                    create += QStringLiteral(" START WITH ") + QString::number(d.initialValue);
                if (d.increment != 1)
                    create += QStringLiteral(" INCREMENT BY ") + QString::number(d.increment);
                lines << QStringLiteral("DROP GENERATOR ") + quoteIdentifier(r.originalName) + u';'
                      << create + u';' << setLine(r.name, value);
                if (!d.description.isEmpty())
                    lines << QStringLiteral("COMMENT ON GENERATOR ") + quoteIdentifier(r.name) +
                                 QStringLiteral(" IS ") + core::quoteString(d.description) + u';';
            } else {
                lines << setLine(r.name, value);
            }
        }
    }
    return lines.join(CRLF);
}

void GeneratorList::markSaved() {
    // post comes first, so an edit still open in the grid is part of what gets marked saved.
    post();
    for (GeneratorRow& r : m_rows) {
        r.originalName = r.name;
        r.tag = 0;
        r.inserted = false;
    }
    emit stateChanged();
}

QString GeneratorList::rowDdl(int row) const {
    const GeneratorRow& r = this->row(row);
    return createLine(r.name) + CRLF + setLine(r.name, valueText(r.value));
}

QString GeneratorList::allDdl(const QDateTime& when) const {
    // The header is stamped with the given time. After it, each generator gets its CREATE and SET
    // lines, the separator and an empty line.
    QStringList lines = tables::generatedByHeader(when, false);
    lines << QString();
    for (int i = 0; i < int(m_rows.size()); ++i)
        lines << rowDdl(i) << Asterisks << QString();
    return lines.join(CRLF);
}

// When there is no such generator, or a column is null, the defaults 0, 1 and empty are kept. With
// these defaults script writes no START WITH, INCREMENT BY or COMMENT.
GeneratorDefinition GeneratorList::readDefinition(fb::Transaction& transaction, const QString& name) {
    GeneratorDefinition d;
    fb::Statement st(transaction);
    st.prepare(QStringLiteral("SELECT RDB$INITIAL_VALUE, RDB$GENERATOR_INCREMENT, RDB$DESCRIPTION "
                              "FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?"));
    st.execute({fb::Value(name)});
    if (st.fetch()) {
        d.initialValue = st.isNull(0) ? 0 : st.value(0).as<int64_t>();
        d.increment = st.isNull(1) ? 1 : st.value(1).as<int64_t>();
        d.description = st.isNull(2) ? QString() : st.value(2).toString();
    }
    return d;
}

} // namespace qm::objects
