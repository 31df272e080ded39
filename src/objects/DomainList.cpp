/*
 * A grid model of domains on top of WorkList. Each DomainRow holds the shown cell values, the
 * definition as stored and its state: inserted, and a tag set to 2 on insert, 1 on edit and 0 once
 * saved. Rows come in through showDefinition, change through setCellData and cellChanged, and go
 * back out through definition(), which feeds refusals(), script() and the DDL text. After the
 * script has run, markSaved makes the saved definitions the new originals and clears every pending
 * state.
 */
#include "objects/DomainList.h"

#include "tables/FieldDdl.h"
#include "tables/TableDdl.h"

#include <algorithm>

namespace qm::objects {

namespace {

const QString CRLF = QStringLiteral("\r\n");

bool isCharacterName(const QString& type) {
    return type == QStringLiteral("VARCHAR") || type == QStringLiteral("CHAR") ||
           type == QStringLiteral("CSTRING");
}

bool isExactName(const QString& type) {
    return type == QStringLiteral("NUMERIC") || type == QStringLiteral("DECIMAL");
}

// An absent value shows a blank cell, but an editor receives 0.
QVariant optionalCell(const std::optional<int>& value, int role) {
    if (value)
        return *value;
    return role == Qt::EditRole ? QVariant(0) : QVariant();
}

// Blank or non-numeric input clears the value: " 12 " gives 12, "abc" gives none.
std::optional<int> optionalValue(const QVariant& value) {
    if (value.isNull() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const int v = value.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

DomainList::DomainList(QObject* parent) : WorkList(parent) {
    setColumnTitles({QStringLiteral("Domínio"), QStringLiteral("Tipo do Campo"), QStringLiteral("SubTipo"),
                     QStringLiteral("Não Nulo"), QStringLiteral("Tamanho do Campo"),
                     QStringLiteral("Precisão"), QStringLiteral("Escala")});
}

QStringList DomainList::typeNames() {
    // The field editor's types, and BOOLEAN.
    return tables::fieldEditorTypes() << QStringLiteral("BOOLEAN");
}

// The optional cells are cleared first, so a type switch leaves no stale figures. For BLOB the
// Length cell holds the segment length. Scale is shown positive: -2 shows as 2.
void DomainList::showDefinition(DomainRow& r, const DomainDefinition& d) {
    const core::ColumnType& t = d.type;
    r.typeName = core::columnTypeName(t, core::TypeNameVariant::Domain);
    r.notNull = d.notNull;
    r.length.reset();
    r.precision.reset();
    r.scale.reset();
    r.subType.reset();
    if (t.isCharacter())
        r.length = t.size();
    if (t.fieldType == fb::FieldType::Blob) {
        r.length = t.segmentLength;
        r.subType = t.subType;
    }
    if (t.isExactNumeric()) {
        r.precision = t.effectivePrecision();
        r.scale = -t.scale;
    }
}

namespace {

DomainRow existingRow(const DomainDefinition& domain) {
    DomainRow r;
    r.name = domain.name;
    r.originalName = domain.name;
    r.original = domain;
    return r;
}

} // namespace

int DomainList::addExisting(const DomainDefinition& domain) {
    // A name already in the list returns its row instead of adding a duplicate.
    if (const int at = rowOf(domain.name); at >= 0)
        return at;
    DomainRow r = existingRow(domain);
    showDefinition(r, domain);
    return appendExisting(std::move(r));
}

void DomainList::addExistingDomains(const std::vector<DomainDefinition>& domains) {
    // Names already stored and repeats within the given list are skipped, then the remaining rows
    // are appended in one call.
    QSet<QString> held = storedNames();
    std::vector<DomainRow> rows;
    for (const DomainDefinition& d : domains) {
        if (held.contains(d.name))
            continue;
        held.insert(d.name);
        rows.push_back(existingRow(d));
        showDefinition(rows.back(), d);
    }
    appendExistingRows(std::move(rows));
}

int DomainList::newRow() {
    return append();
}

void DomainList::afterInsert(int row) {
    // The counter only grows in this code, so new rows are named NOVO_DOMINIO_1, NOVO_DOMINIO_2
    // and so on.
    ++m_counter;
    DomainRow& r = rowRef(row);
    r.name = QStringLiteral("NOVO_DOMINIO_") + QString::number(m_counter);
    r.originalName = r.name;
    r.typeName = QStringLiteral("INTEGER");
    r.tag = 2;
    r.inserted = true;
}

void DomainList::enteredEdit(int row) {
    // Also runs on inserted rows; those still count as inserted, so script() builds a CREATE for
    // them, not an ALTER.
    rowRef(row).tag = 1;
}

bool DomainList::isNewRow(int row) const {
    return this->row(row).inserted;
}

QString DomainList::storedName(int row) const {
    return this->row(row).originalName;
}

QString DomainList::rowName(int row) const {
    return this->row(row).name;
}

bool DomainList::isRowPending(int row) const {
    return this->row(row).inserted || this->row(row).tag != 0;
}

bool DomainList::isCheckColumn(int column) const {
    return column == NotNull;
}

bool DomainList::isCellEditable(int row, int column) const {
    const DomainRow& r = this->row(row);
    switch (column) {
    case SubType:
        return r.typeName == QStringLiteral("BLOB");
    case NotNull:
        // An existing domain's NOT NULL is changed by the alter-domain dialog of the field editor.
        return r.inserted;
    case Length:
        return isCharacterName(r.typeName) || r.typeName == QStringLiteral("BLOB");
    case Precision:
    case Scale:
        return isExactName(r.typeName);
    default:
        return true;
    }
}

// The check state is answered for every column; other roles besides display and edit get nothing.
QVariant DomainList::cellData(int row, int column, int role) const {
    const DomainRow& r = this->row(row);
    if (role == Qt::CheckStateRole)
        return r.notNull ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (column) {
    case Name:
        return r.name;
    case Type:
        return r.typeName;
    case SubType:
        return optionalCell(r.subType, role);
    case Length:
        return optionalCell(r.length, role);
    case Precision:
        return optionalCell(r.precision, role);
    case Scale:
        return optionalCell(r.scale, role);
    default:
        return {};
    }
}

bool DomainList::setCellData(int row, int column, const QVariant& value, int role) {
    DomainRow& r = rowRef(row);
    switch (column) {
    case Name:
        r.name = value.toString().trimmed();
        return true;
    case Type: {
        const QString type = value.toString().trimmed().toUpper();
        // Records whether the type really changed, so cellChanged resets the figures only then.
        m_typeChanged = type != r.typeName;
        r.typeName = type;
        return true;
    }
    case NotNull:
        // NOT NULL changes only through the check box role.
        if (role != Qt::CheckStateRole)
            return false;
        r.notNull = value.toInt() == Qt::Checked;
        return true;
    case SubType:
        r.subType = optionalValue(value);
        return true;
    case Length:
        r.length = optionalValue(value);
        return true;
    case Precision:
        r.precision = optionalValue(value);
        return true;
    case Scale:
        r.scale = optionalValue(value);
        return true;
    default:
        return false;
    }
}

void DomainList::cellChanged(int row, int column) {
    // A NOT NULL toggle is posted at once; a type change applies that type's default figures.
    if (column == Type && m_typeChanged)
        applyDomainType(rowRef(row));
    else if (column == NotNull)
        post();
}

void DomainList::applyDomainType(DomainRow& r) {
    // Character types keep an existing length or get 10; NUMERIC and DECIMAL always reset to
    // precision 15 and scale 2; BLOB gets segment 80 and sub-type 0 when empty; every other type
    // clears all four.
    if (isCharacterName(r.typeName)) {
        if (!r.length)
            r.length = 10;
    } else if (isExactName(r.typeName)) {
        r.scale = 2;
        r.precision = 15;
    } else if (r.typeName == QStringLiteral("BLOB")) {
        if (!r.length)
            r.length = 80;
        if (!r.subType)
            r.subType = 0;
    } else {
        r.length.reset();
        r.precision.reset();
        r.scale.reset();
        r.subType.reset();
    }
}

DomainDefinition DomainList::definition(int row) const {
    const DomainRow& r = this->row(row);
    // Existing rows start from the stored definition, so the computed source, description and
    // dimensions carry over; inserted rows start empty.
    DomainDefinition base = r.inserted ? DomainDefinition{} : r.original;
    base.name = r.name;
    base.notNull = r.notNull;
    // For BLOB the Length cell is passed again as the segment length.
    const bool blob = r.typeName == QStringLiteral("BLOB");
    const core::ColumnType chosen =
        core::columnTypeFromName(r.typeName, r.length.value_or(0), r.precision.value_or(0),
                                 r.scale.value_or(0), r.subType.value_or(0), blob ? r.length.value_or(0) : 0);
    return withChosenType(base, chosen);
}

QStringList DomainList::refusals() const {
    QStringList list;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const DomainRow& r = m_rows[size_t(i)];
        // Only edited existing rows are checked; inserted rows are created, never altered.
        if (r.inserted || r.tag != 1)
            continue;
        const QString refusal = typeChangeRefusal(r.original, definition(i));
        if (!refusal.isEmpty())
            list << refusal;
    }
    return list;
}

QString DomainList::script() const {
    QStringList statements;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const DomainRow& r = m_rows[size_t(i)];
        // Statements follow the row order; edited rows whose ALTER comes out empty add nothing.
        if (r.inserted)
            statements << createDomainStatement(definition(i), CreateLayout::Script);
        else if (r.tag == 1) {
            const QString alter = alterDomainStatement(r.original, definition(i));
            if (!alter.isEmpty())
                statements << alter;
        }
    }
    return statements.join(CRLF);
}

void DomainList::markSaved(const std::vector<DomainDefinition>& saved) {
    // Posting first commits an edit still open, so definition() reads its values.
    post();
    for (int i = 0; i < int(m_rows.size()); ++i) {
        DomainRow& r = m_rows[size_t(i)];
        const DomainDefinition wanted = definition(i);
        const auto it = std::find_if(saved.begin(), saved.end(),
                                     [&](const DomainDefinition& d) { return d.name == r.name; });
        // Rows are matched to the saved definitions by their current name; a row not found takes
        // the definition it asked for.
        r.original = it == saved.end() ? wanted : *it;
        showDefinition(r, r.original);
        r.originalName = r.name;
        r.tag = 0;
        r.inserted = false;
    }
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit stateChanged();
}

QString DomainList::rowDdl(int row) const {
    return createDomainStatement(definition(row), CreateLayout::Tab);
}

QString DomainList::allDdl(const QDateTime& when) const {
    // Each row's CREATE DOMAIN in tab layout follows the header, with a blank line after each.
    QStringList lines = tables::generatedByHeader(when, false);
    lines << QString();
    for (int i = 0; i < int(m_rows.size()); ++i)
        lines << rowDdl(i) << QString();
    return lines.join(CRLF);
}

} // namespace qm::objects
