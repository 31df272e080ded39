#pragma once

#include "tables/TableMetadata.h"

#include <QString>
#include <QStringList>

namespace qm::tables {

// The types the field editor offers, in its order.
QStringList fieldEditorTypes();

// Which parameters a chosen type takes.
enum class TypePage { None, PrecisionScale, Length, Segment };
TypePage typePage(const QString& typeName);
// SMALLINT, INTEGER and BIGINT can be fed by a generator.
bool canAutoIncrement(const QString& typeName);

// What the user chose for a new column.
struct FieldChoice {
    QString table;
    QString column;
    QString computedBy; // not empty: a computed column
    QString domain;     // not empty: a domain-based column
    QString type;
    QString precision;
    QString scale;
    QString length;
    QString subType;
    QString segmentSize;
    bool notNull = false;
    bool primaryKey = false;
};
// "ALTER TABLE t" CR "ADD column ..." (no final semicolon).
QString columnStatement(const FieldChoice& choice);

// The auto-increment scheme of a column: a new or existing generator, a trigger, a procedure.
struct AutoIncrement {
    bool newGenerator = true;
    QString generator;
    QString initialValue = QStringLiteral("0");
    bool trigger = false;
    bool procedure = false;
};
QString defaultGeneratorName(const QString& table);
// The trigger and procedure texts as their previews show them (each ends with a line break).
QString autoIncrementTrigger(const QString& table, const QString& column, const QString& generator);
QString autoIncrementProcedure(const QString& table, const QString& generator);
QString autoIncrementText(const QString& table, const QString& column, const AutoIncrement& scheme);

// "ALTER TABLE t ALTER old TO new;"
QString renameFieldStatement(const QString& table, const QString& oldName, const QString& newName);

// The domain information text: " INTEGER NOT NULL", " VARCHAR(60)", " NUMERIC(15,2)", ...
QString domainInfoText(const DomainInfo& info);
// Whether a domain information text allows auto-increment.
bool domainAllowsAutoIncrement(const QString& infoText);

} // namespace qm::tables
