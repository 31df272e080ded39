/*
 * Holds the query builder's work-area tables and join rows and turns them into SELECT text, plus a
 * list of reasons that text would fail. addTable and removeTable reset the main table to the first
 * table after each change, and removeTable also drops the join rows that name the removed table.
 * aliases walks the join rows in grid order, tracking which names the FROM clause already holds.
 * buildSelectText and problems follow that same row order, so aliases and order checks agree with
 * the emitted text. The free functions build, list and take apart the join dialog's condition
 * text.
 */
#include "querybuilder/QueryBuilderState.h"

#include "core/Identifiers.h"
#include "core/Language.h"

#include <QRegularExpression>
#include <QSet>

namespace qm::querybuilder {

namespace {

// The language-file section that holds this builder's translated texts.
const QString Section = QStringLiteral("frmQueryBuilder");

// Looks the key up in that section; the Portuguese text is the fallback when the language file has
// no entry.
QString tr(const char* key, const char* portuguese) {
    return core::lang().text(Section, QLatin1String(key), QString::fromUtf8(portuguese));
}

// Table and field are quoted separately by core::quoteIdentifier, so the dot always stays outside
// any quotes.
QString qualified(const QString& table, const QString& field) {
    return core::quoteIdentifier(table) + u'.' + core::quoteIdentifier(field);
}

} // namespace

const QStringList& joinKinds() {
    // Built once on first call and shared by every caller; problems() accepts only these exact
    // strings as join kinds.
    static const QStringList kinds = {QStringLiteral("LEFT JOIN"),  QStringLiteral("LEFT OUTER JOIN"),
                                      QStringLiteral("RIGHT JOIN"), QStringLiteral("RIGHT OUTER JOIN"),
                                      QStringLiteral("INNER JOIN"), QStringLiteral("JOIN")};
    return kinds;
}

const QStringList& joinOperators() {
    static const QStringList ops = {QStringLiteral("="), QStringLiteral(">"),  QStringLiteral(">="),
                                    QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("<>")};
    return ops;
}

bool QueryBuilderState::addTable(const QString& name, const QStringList& fields) {
    // Duplicate names are refused before anything changes, which keeps names unique so tableIndex
    // finds at most one entry.
    if (tableIndex(name) >= 0)
        return false;
    BuilderTable t;
    t.name = name;
    t.fields = fields;
    // Sized to the field list, so checked[f] always belongs to fields[f].
    t.checked = QList<bool>(fields.size(), false);
    m_tables.push_back(std::move(t));
    // Runs after every add, so a main table chosen earlier with setMainTable is replaced by the
    // first table.
    refreshMainTable();
    return true;
}

void QueryBuilderState::removeTable(const QString& name) {
    const int index = tableIndex(name);
    if (index < 0)
        return;
    // Rows naming the table in either column go with it, so no join row refers to a table that is
    // no longer on the work area.
    std::erase_if(m_joins, [&](const JoinRow& r) { return r.from == name || r.to == name; });
    m_tables.erase(m_tables.begin() + index);
    refreshMainTable();
}

// Linear search by exact name; -1 when absent.
int QueryBuilderState::tableIndex(const QString& name) const {
    for (size_t i = 0; i < m_tables.size(); ++i)
        if (m_tables[i].name == name)
            return int(i);
    return -1;
}

const BuilderTable* QueryBuilderState::table(const QString& name) const {
    const int i = tableIndex(name);
    // The pointer points into m_tables and can dangle after the next addTable or removeTable,
    // since the vector may reallocate or shift.
    return i < 0 ? nullptr : &m_tables[size_t(i)];
}

QStringList QueryBuilderState::tableNames() const {
    QStringList names;
    for (const BuilderTable& t : m_tables)
        names << t.name;
    return names;
}

void QueryBuilderState::setChecked(const QString& table, int field, bool on) {
    const int i = tableIndex(table);
    // Unknown tables and out-of-range field indexes are ignored without notice.
    if (i >= 0 && field >= 0 && field < m_tables[size_t(i)].checked.size())
        m_tables[size_t(i)].checked[field] = on;
}

void QueryBuilderState::setAllChecked(const QString& table, bool on) {
    const int i = tableIndex(table);
    if (i >= 0)
        m_tables[size_t(i)].checked.fill(on);
}

int QueryBuilderState::appendJoin(const JoinRow& row) {
    m_joins.push_back(row);
    // The index is the row's position; a later removeJoin of an earlier row shifts it down by one.
    return int(m_joins.size()) - 1;
}

void QueryBuilderState::setJoin(int row, const JoinRow& value) {
    if (row >= 0 && row < int(m_joins.size()))
        m_joins[size_t(row)] = value;
}

void QueryBuilderState::removeJoin(int row) {
    if (row >= 0 && row < int(m_joins.size()))
        m_joins.erase(m_joins.begin() + row);
}

void QueryBuilderState::refreshMainTable() {
    // Empty when the work area has no tables.
    m_mainTable = m_tables.empty() ? QString() : m_tables.front().name;
}

// Example: main table A, work area A and B, rows whose Para is B, then A, then B. Row 0: B is not
// yet in FROM, so no alias, and B is added. Row 1: A is in FROM, so A_2 is tried and is unused.
// Row 2: B is in FROM, so the result is B_2. The list is "", "A_2", "B_2".
QStringList QueryBuilderState::aliases() const {
    QStringList list;
    // The names the FROM clause uses so far, row after row, and every name on the work area.
    QSet<QString> used{m_mainTable};
    QSet<QString> tablesInFrom{m_mainTable};
    for (const BuilderTable& t : m_tables)
        used.insert(t.name);
    for (const JoinRow& j : m_joins) {
        QString alias;
        // A row with an empty Para never gets an alias, but its empty name is still recorded as
        // being in FROM.
        if (!j.to.isEmpty() && tablesInFrom.contains(j.to)) {
            for (int n = 2; alias.isEmpty() || used.contains(alias); ++n)
                alias = j.to + u'_' + QString::number(n);
            used.insert(alias);
        }
        tablesInFrom.insert(j.to);
        list << alias;
    }
    return list;
}

QString QueryBuilderState::joinAlias(int row) const {
    // Recomputes every row's alias on each call; value() gives an empty string for a row out of
    // range.
    return aliases().value(row);
}

// With the aliases traced above, row 1 gives "A_2" and row 0 gives "B".
QString QueryBuilderState::toQualifier(int row) const {
    if (row < 0 || row >= int(m_joins.size()))
        return {};
    const QString alias = joinAlias(row);
    return alias.isEmpty() ? m_joins[size_t(row)].to : alias;
}

QString QueryBuilderState::buildSelectText() const {
    QStringList fields;
    // Fields follow work-area order, then field order; checked.value gives false for an index past
    // the list's end.
    for (const BuilderTable& t : m_tables)
        for (qsizetype f = 0; f < t.fields.size(); ++f)
            if (t.checked.value(f))
                fields << qualified(t.name, t.fields[f]);
    // With nothing ticked the field list is empty and the text is no valid SELECT; problems()
    // reports that case.
    QString text = QStringLiteral("SELECT \n");
    for (qsizetype i = 0; i < fields.size(); ++i)
        text += fields[i] + (i + 1 < fields.size() ? QStringLiteral(",\n") : QStringLiteral("\n"));
    text += QStringLiteral("FROM\n");
    // With joins, only the main table and each row's Para table appear, so tables reached by no
    // join are left out. Without joins, every table is listed with commas between them.
    if (joinsPresent()) {
        text += u' ' + core::quoteIdentifier(m_mainTable) + u'\n';
        const QStringList aliasOf = aliases();
        for (int r = 0; r < int(m_joins.size()); ++r) {
            const JoinRow& j = m_joins[size_t(r)];
            const QString& alias = aliasOf[r];
            // Example: a row LEFT JOIN to B with no alias and condition A.ID = B.ID gives "LEFT
            // JOIN B ON ( A.ID = B.ID)", with names quoted where needed; the condition is inserted
            // exactly as typed.
            text += j.join + u' ' + core::quoteIdentifier(j.to) +
                    (alias.isEmpty() ? QString() : u' ' + core::quoteIdentifier(alias)) +
                    QStringLiteral(" ON ( ") + j.condition + QStringLiteral(")\n");
        }
    } else {
        for (size_t i = 0; i < m_tables.size(); ++i)
            text += core::quoteIdentifier(m_tables[i].name) +
                    (i + 1 < m_tables.size() ? QStringLiteral(",\n") : QStringLiteral("\n"));
    }
    return text;
}

QStringList QueryBuilderState::problems() const {
    // Without joins, the ticked-field check is the only one that applies.
    QStringList list;
    bool anyField = false;
    for (const BuilderTable& t : m_tables)
        anyField = anyField || t.checked.contains(true);
    if (!anyField)
        list << tr("ProblemNoField", "Nenhum campo está marcado.");
    if (!joinsPresent())
        return list;
    // setMainTable can name a table that is not on the work area, or the work area can be empty.
    if (tableIndex(m_mainTable) < 0)
        list << tr("ProblemMainTable", "A tabela mestre \"%1\" não está na área de trabalho.")
                    .arg(m_mainTable);
    // The names the FROM clause knows so far, row after row.
    QSet<QString> inFrom{m_mainTable};
    for (int r = 0; r < int(m_joins.size()); ++r) {
        const JoinRow& j = m_joins[size_t(r)];
        const QString row = QString::number(r + 1);
        if (!joinKinds().contains(j.join))
            list << tr("ProblemJoinKind", "A junção %1 não tem um tipo de junção válido.").arg(row);
        // This is an else-if, so the order check runs only when both tables exist, and a missing
        // table gives one message, not two.
        if (tableIndex(j.from) < 0 || tableIndex(j.to) < 0)
            list << tr("ProblemJoinTables", "A junção %1 precisa das tabelas De e Para da área de trabalho.")
                        .arg(row);
        else if (!inFrom.contains(j.from))
            list << tr("ProblemJoinOrder",
                       "A tabela De \"%1\" da junção %2 ainda não está no FROM: use a tabela "
                       "mestre ou a tabela Para de uma junção anterior.")
                        .arg(j.from, row);
        if (j.condition.trimmed().isEmpty())
            list << tr("ProblemJoinCondition", "A junção %1 não tem condição.").arg(row);
        // Para counts as being in FROM even after a faulty row, so later rows are judged as if
        // this row had worked.
        inFrom.insert(j.to);
    }
    // A table with ticked fields that is neither the main table nor any row's Para is never named
    // in FROM.
    for (const BuilderTable& t : m_tables)
        if (t.checked.contains(true) && !inFrom.contains(t.name))
            list << tr("ProblemUnjoined",
                       "A tabela \"%1\" tem campos marcados, mas não está em nenhuma junção.")
                        .arg(t.name);
    return list;
}

QString buildJoinCondition(const QString& fromTable, const QString& fromField, const QString& op,
                           const QString& toTable, const QString& toField) {
    // Example: ("A", "ID", "=", "B", "") gives "A.ID = " with a trailing blank; with both fields
    // empty the result is " = ".
    const QString left = fromField.isEmpty() ? QString() : qualified(fromTable, fromField);
    const QString right = toField.isEmpty() ? QString() : qualified(toTable, toField);
    return left + u' ' + op + u' ' + right;
}

QString joinListEntry(const QString& condition, bool firstEntry, bool useAnd) {
    if (firstEntry)
        return condition;
    // The leading and trailing blanks let the dialog join its entries by plain concatenation.
    return (useAnd ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + condition;
}

// Example: A.X = B.Y AND "c"."d" > e.f splits into two parts and gives (A, X, B, Y) and (c, d, E,
// F).
QList<FieldPair> conditionFieldPairs(const QString& condition) {
    // A name: "quoted" (inner quotes doubled) or plain; a reference: name.name.
    static const QRegularExpression reference(
        QString::fromLatin1(R"re((?:"((?:[^"]|"")+)"|([A-Za-z][A-Za-z0-9_$]*))\s*\.\s*)re"
                            R"re((?:"((?:[^"]|"")+)"|([A-Za-z][A-Za-z0-9_$]*)))re"));
    // Groups 1 and 2 are the quoted or plain table name, and groups 3 and 4 the field; a quoted
    // name has its doubled quotes made single.
    const auto name = [](const QRegularExpressionMatch& m, int quoted, int plain) {
        return m.capturedLength(quoted) > 0
                   ? m.captured(quoted).replace(QStringLiteral("\"\""), QStringLiteral("\""))
                   : m.captured(plain).toUpper();
    };
    QList<FieldPair> pairs;
    // Text inside string literals compares no fields.
    QString text = condition;
    // Replacing literals keeps a text such as 'A.B AND C.D' from yielding references or splitting
    // the condition.
    static const QRegularExpression literal(QStringLiteral("'(?:[^']|'')*'"));
    text.replace(literal, QStringLiteral("''"));
    // Each comparison between AND and OR gives the pair of its first two fields.
    static const QRegularExpression connective(QStringLiteral("\\b(?:AND|OR)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    // The word boundaries keep names such as ORDERS or ANDERSON whole; only a standalone AND or OR
    // splits.
    for (const QString& part : text.split(connective)) {
        QStringList refs;
        // Stops after two references (four names), so a third reference in the same part is
        // ignored, and a part with a single reference adds no pair.
        for (auto it = reference.globalMatch(part); it.hasNext() && refs.size() < 4;) {
            const QRegularExpressionMatch m = it.next();
            refs << name(m, 1, 2) << name(m, 3, 4);
        }
        if (refs.size() == 4)
            pairs.append({refs[0], refs[1], refs[2], refs[3]});
    }
    return pairs;
}

} // namespace qm::querybuilder
