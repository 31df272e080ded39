#pragma once

#include "tables/FieldDdl.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace fb {
class Transaction;
}

namespace qm::tables {

// How an auto-increment column is fed: its own identity generator (the Firebird 3 way), or a generator
// with the field editor's optional trigger and procedure.
struct ColumnAutoIncrement {
    bool identity = false;
    AutoIncrement scheme; // generator, initial value, trigger, procedure
};

// One column of a table being created: a row of the new-table window.
struct NewTableColumn {
    bool primaryKey = false;
    QString name;
    QString type = QStringLiteral("INTEGER");
    QString size; // length of CHAR and VARCHAR, precision of NUMERIC and DECIMAL, a BLOB's segment size
    QString scale;
    QString subType;
    QString charset; // empty: the database's default
    bool notNull = false;
    std::optional<ColumnAutoIncrement> autoIncrement;
    QString computedBy;
};

// The cells a row's type lets the user fill.
struct NewColumnCells {
    bool size = false;
    bool scale = false;
    bool subType = false;
    bool charset = false;
    bool autoIncrement = false;
};
NewColumnCells editableCells(const QString& type);

// Gives the row a new type and clears what that type does not take.
void changeType(NewTableColumn& column, const QString& type);

// The declaration of a column: "NAME TYPE(size,scale) …" or "NAME COMPUTED BY (expression)", the name
// quoted where it must be. An identity column carries its GENERATED clause.
QString newColumnDeclaration(const NewTableColumn& column);

// "CREATE TABLE T(" CR LF, one line per column with NOT NULL and PRIMARY KEY, ");", lines joined by
// CR LF; several primary-key columns make one PRIMARY KEY (…) line. Then, directly, the auto-increment
// text of the column fed by a generator, built from the current table and column names.
QString createTableText(const QString& table, const std::vector<NewTableColumn>& columns);

// The character sets a column may name, by name.
QStringList characterSetNames(fb::Transaction& transaction);

} // namespace qm::tables
