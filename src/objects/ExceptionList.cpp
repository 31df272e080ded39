/*
 * Holds the rows of the exceptions grid and turns their edits into Firebird DDL. read loads one
 * exception from RDB$EXCEPTIONS, addExisting lists it once, and the grid hooks (afterInsert,
 * setCellData, cellChanged) set the name, message and flags that script reads later. For each row,
 * script chooses between CREATE, DROP plus CREATE, and ALTER, and every branch ends with a COMMENT
 * line. After the caller commits, markSaved reads the numbers again and clears every flag, so
 * those rows produce no script lines until they are edited again.
 */
#include "objects/ExceptionList.h"

#include "core/Identifiers.h"
#include "fb/Statement.h"

namespace qm::objects {

using core::quoteIdentifier;
using core::quoteString;

namespace {

const QString CRLF = QStringLiteral("\r\n");

} // namespace

ExceptionList::ExceptionList(QObject* parent) : WorkList(parent) {
    setColumnTitles({QStringLiteral("ID Exceção"), QStringLiteral("Exceção"),
                     QStringLiteral("Texto da Exceção"), QStringLiteral("Descrição")});
}

// The name is trimmed so that originalName compares equal to a trimmed, edited name. A null number
// stays an empty optional, null texts become empty strings and a null flag becomes 0.
std::optional<ExceptionRow> ExceptionList::read(fb::Transaction& transaction, const QString& name) {
    fb::Statement st(transaction);
    st.prepare(QStringLiteral(
        "SELECT TRIM(RDB$EXCEPTION_NAME), RDB$EXCEPTION_NUMBER, RDB$MESSAGE, RDB$DESCRIPTION,\n"
        "  RDB$SYSTEM_FLAG FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = ?"));
    st.execute({fb::Value(name)});
    if (!st.fetch())
        return std::nullopt;
    ExceptionRow r;
    r.name = st.value(0).toString();
    if (!st.isNull(1))
        r.number = st.value(1).as<int64_t>();
    r.message = st.isNull(2) ? QString() : st.value(2).toString();
    r.description = st.isNull(3) ? QString() : st.value(3).toString();
    r.systemFlag = st.isNull(4) ? 0 : int(st.value(4).as<int64_t>());
    // Setting originalName equal to name keeps a freshly read row from counting as pending.
    r.originalName = r.name;
    return r;
}

int ExceptionList::addExisting(const ExceptionRow& row) {
    // The lookup goes by originalName, so a listed row whose name was edited but not saved still
    // counts as holding the exception.
    if (const int at = rowOf(row.originalName); at >= 0)
        return at;
    ExceptionRow r = row;
    // The incoming flags are reset, so an added row never starts out pending.
    r.status = 0;
    r.inserted = false;
    return appendExisting(std::move(r));
}

int ExceptionList::newRow() {
    return append();
}

// Every new row gets the same name. status stays 0 because inserted alone makes the row pending
// and makes script emit CREATE for it.
void ExceptionList::afterInsert(int row) {
    ExceptionRow& r = rowRef(row);
    r.name = QStringLiteral("NEW_EXCEPTION");
    r.inserted = true;
    r.status = 0;
}

void ExceptionList::enteredEdit(int) {}

// A later message edit replaces status 1 with 2. script still sees the rename, because it compares
// name with originalName.
void ExceptionList::cellChanged(int row, int column) {
    ExceptionRow& r = rowRef(row);
    if (column == Name)
        r.status = 1;
    else if (column == Message || column == Description)
        r.status = 2;
}

// Out-of-range rows and unchanged text are ignored, so a tab that sends the same message again
// does not mark the row changed. The write goes through setData, as a grid edit does.
void ExceptionList::setMessage(int row, const QString& message) {
    if (row >= 0 && row < rowCount() && this->row(row).message != message)
        setData(index(row, Message), message);
}

bool ExceptionList::isNewRow(int row) const {
    return this->row(row).inserted;
}

QString ExceptionList::storedName(int row) const {
    return this->row(row).originalName;
}

QString ExceptionList::rowName(int row) const {
    return this->row(row).name;
}

bool ExceptionList::isRowPending(int row) const {
    // The name comparison also catches a rename whose status was later set back to 0.
    return this->row(row).inserted || this->row(row).status != 0 ||
           this->row(row).name != this->row(row).originalName;
}

bool ExceptionList::isCellEditable(int, int column) const {
    // The number is assigned by the server and is only read back, in markSaved.
    return column != Number;
}

QVariant ExceptionList::cellData(int row, int column, int role) const {
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const ExceptionRow& r = this->row(row);
    switch (column) {
    case Number:
        return r.number ? QVariant(*r.number) : QVariant();
    case Name:
        return r.name;
    case Message:
        return r.message;
    default:
        return r.description;
    }
}

// The Number column falls to the default branch and refuses the edit.
bool ExceptionList::setCellData(int row, int column, const QVariant& value, int) {
    ExceptionRow& r = rowRef(row);
    switch (column) {
    case Name:
        r.name = value.toString().trimmed();
        return true;
    case Message:
        r.message = value.toString();
        return true;
    case Description:
        r.description = value.toString();
        return true;
    default:
        return false;
    }
}

QString ExceptionList::createLine(int row) const {
    const ExceptionRow& r = this->row(row);
    return QStringLiteral("CREATE EXCEPTION ") + quoteIdentifier(r.name) + u' ' + quoteString(r.message) +
           u';';
}

QString ExceptionList::commentLine(int row) const {
    const ExceptionRow& r = this->row(row);
    return QStringLiteral("COMMENT ON EXCEPTION ") + quoteIdentifier(r.name) + QStringLiteral(" IS ") +
           quoteString(r.description) + u';';
}

// Only rows that already exist in the database are listed, because a new row has no stored name to
// drop.
std::vector<int> ExceptionList::renamedRows() const {
    std::vector<int> list;
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (!m_rows[size_t(i)].inserted && m_rows[size_t(i)].name != m_rows[size_t(i)].originalName)
            list.push_back(i);
    return list;
}

// Example: a row stored as E1, renamed to E2 and given a new message writes "DROP EXCEPTION E1;",
// then the CREATE for E2 with the message, then its COMMENT. Unchanged rows write nothing.
QString ExceptionList::script() const {
    QStringList lines;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const ExceptionRow& r = m_rows[size_t(i)];
        if (r.inserted) {
            lines << createLine(i) << commentLine(i);
        } else if (r.name != r.originalName) {
            // A new name is a drop and a create, whatever was changed after the name.
            lines << QStringLiteral("DROP EXCEPTION ") + quoteIdentifier(r.originalName) + u';'
                  << createLine(i) << commentLine(i);
        } else if (r.status != 0) {
            lines << QStringLiteral("ALTER EXCEPTION ") + quoteIdentifier(r.name) + u' ' +
                         quoteString(r.message) + u';'
                  << commentLine(i);
        }
    }
    return lines.join(CRLF);
}

void ExceptionList::markSaved(fb::Transaction& transaction) {
    // One prepared statement is reused for every row. closeCursor comes before the next execute. A
    // name that is not found keeps its old number.
    post();
    fb::Statement st(transaction);
    st.prepare(
        QStringLiteral("SELECT RDB$EXCEPTION_NUMBER FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = ?"));
    for (ExceptionRow& r : m_rows) {
        st.execute({fb::Value(r.name)});
        if (st.fetch())
            r.number = st.value(0).as<int64_t>();
        st.closeCursor();
        r.originalName = r.name;
        r.status = 0;
        r.inserted = false;
    }
    // The whole grid is refreshed, since the numbers of new rows may have appeared.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit stateChanged();
}

QString ExceptionList::rowDdl(int row) const {
    return QStringList{createLine(row), commentLine(row), QString()}.join(CRLF);
}

// The date is not used; each row is followed by an empty line.
QString ExceptionList::allDdl(const QDateTime&) const {
    QStringList lines;
    for (int i = 0; i < int(m_rows.size()); ++i)
        lines << createLine(i) << commentLine(i) << QString();
    return lines.join(CRLF);
}

} // namespace qm::objects
