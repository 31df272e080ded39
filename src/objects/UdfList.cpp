/*
 * Holds the rows of the UDFs window on top of WorkList: each row is a UdfDefinition plus the name
 * stored in the database and flags for new and edited rows. Cell reads and writes map the seven
 * columns onto the definition's fields, with Liberar shown as a check box. script turns pending
 * rows into DROP and DECLARE statements. markSaved then makes the current names the stored ones
 * and clears every flag.
 */
#include "objects/UdfList.h"

#include "core/Identifiers.h"

namespace qm::objects {

namespace {

const QString CRLF = QStringLiteral("\r\n");

} // namespace

UdfList::UdfList(QObject* parent) : WorkList(parent) {
    setColumnTitles({QStringLiteral("UDF"), QStringLiteral("Biblioteca"), QStringLiteral("Ponto de Entrada"),
                     QStringLiteral("Campos de Entrada"), QStringLiteral("Campos de Saída"),
                     QStringLiteral("Tipo de Retorno"), QStringLiteral("Liberar")});
}

QStringList UdfList::mechanisms() {
    return {ByValue, ByReference, ByDescriptor};
}

int UdfList::addExisting(const UdfDefinition& udf) {
    // A name that is already listed returns its existing row instead of adding a second one.
    if (const int at = rowOf(udf.name); at >= 0)
        return at;
    UdfRow r;
    r.udf = udf;
    // Kept apart from udf.name so that an edited row can still be dropped under the name the
    // database knows.
    r.originalName = udf.name;
    return appendExisting(std::move(r));
}

int UdfList::newRow() {
    return append();
}

void UdfList::afterInsert(int row) {
    UdfRow& r = rowRef(row);
    r.udf.name = QStringLiteral("NEW_UDF");
    // A new row is declared by script without a DROP first.
    r.inserted = true;
    r.udf.freeIt = false;
}

void UdfList::enteredEdit(int row) {
    // An edit only ever sets the status to 1. Only markSaved sets it back to 0.
    rowRef(row).status = 1;
}

bool UdfList::isNewRow(int row) const {
    return this->row(row).inserted;
}

QString UdfList::storedName(int row) const {
    return this->row(row).originalName;
}

QString UdfList::rowName(int row) const {
    return this->row(row).udf.name;
}

bool UdfList::isRowPending(int row) const {
    return this->row(row).inserted || this->row(row).status != 0;
}

bool UdfList::isCheckColumn(int column) const {
    return column == FreeIt;
}

bool UdfList::isCellEditable(int row, int column) const {
    if (column != FreeIt)
        return true;
    // The server frees what it receives by reference or by descriptor; a value passed by value or a
    // returned parameter has nothing to free.
    const UdfDefinition& u = this->row(row).udf;
    // These are the same cases in which udfDeclaration can write FREE_IT.
    return (u.mechanism == ByReference || u.mechanism == ByDescriptor) &&
           !u.output.trimmed().startsWith(QStringLiteral("PARAMETER "), Qt::CaseInsensitive);
}

QVariant UdfList::cellData(int row, int column, int role) const {
    const UdfDefinition& u = this->row(row).udf;
    // The check state is answered from freeIt for whichever column asks. Roles other than display
    // and edit get nothing.
    if (role == Qt::CheckStateRole)
        return u.freeIt ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (column) {
    case Name:
        return u.name;
    case Library:
        return u.library;
    case EntryPoint:
        return u.entryPoint;
    case Inputs:
        return u.inputs;
    case Output:
        return u.output;
    case Mechanism:
        return u.mechanism;
    default:
        return {};
    }
}

bool UdfList::setCellData(int row, int column, const QVariant& value, int role) {
    UdfDefinition& u = rowRef(row).udf;
    const QString text = value.toString();
    switch (column) {
    case Name:
        // Name, library, entry point and output are trimmed. Inputs and mechanism are kept exactly
        // as given.
        u.name = text.trimmed();
        return true;
    case Library:
        u.library = text.trimmed();
        return true;
    case EntryPoint:
        u.entryPoint = text.trimmed();
        return true;
    case Inputs:
        u.inputs = text;
        return true;
    case Output:
        u.output = text.trimmed();
        return true;
    case Mechanism:
        u.mechanism = text;
        return true;
    case FreeIt:
        // Liberar changes only through its check box. Any other role is refused.
        if (role != Qt::CheckStateRole)
            return false;
        u.freeIt = value.toInt() == Qt::Checked;
        return true;
    default:
        return false;
    }
}

std::vector<int> UdfList::droppedRows() const {
    std::vector<int> list;
    // Only stored rows that were edited are listed. A new row has nothing in the database to drop.
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (!m_rows[size_t(i)].inserted && m_rows[size_t(i)].status == 1)
            list.push_back(i);
    return list;
}

QString UdfList::script() const {
    QStringList lines;
    for (const UdfRow& r : m_rows) {
        if (r.inserted) {
            lines << udfDeclaration(r.udf) << QString();
        } else if (r.status == 1) {
            lines << QStringLiteral("DROP EXTERNAL FUNCTION ") + core::quoteIdentifier(r.originalName) + u';'
                  << udfDeclaration(r.udf) << QString();
        }
    }
    return lines.join(CRLF);
}

void UdfList::markSaved() {
    post();
    // After post(), the current fields become the stored state: the stored name follows the name
    // and both flags reset. stateChanged then tells listeners.
    for (UdfRow& r : m_rows) {
        r.originalName = r.udf.name;
        r.status = 0;
        r.inserted = false;
    }
    emit stateChanged();
}

QString UdfList::rowDdl(int row) const {
    return udfDeclaration(this->row(row).udf);
}

// The date is not used. Every row is declared, whether pending or not.
QString UdfList::allDdl(const QDateTime&) const {
    QStringList lines;
    for (const UdfRow& r : m_rows)
        lines << udfDeclaration(r.udf) << QString();
    return lines.join(CRLF);
}

} // namespace qm::objects
