#pragma once

#include "core/ColumnTypeName.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace fb {
class Transaction;
}

namespace qm::objects {

// A domain as the database holds it, or as a window wants it.
struct DomainDefinition {
    QString name;
    // The type; characterSet is filled for every text type, collation when it is not the character
    // set's default.
    core::ColumnType type;
    QString dimensions; // "[1:3, 0:2]" for an array, else empty
    bool notNull = false;
    QString defaultSource; // as stored: "DEFAULT 0"
    QString checkSource;   // as stored: "CHECK (VALUE > 0)"
    QString computedSource;
    QString description;

    bool isArray() const { return !dimensions.isEmpty(); }
    bool isBlob() const { return type.fieldType == fb::FieldType::Blob; }
};

// Reads user domains by name (a statement prepared once); names that are not user domains are left
// out. Throws fb::Error.
std::vector<DomainDefinition> readDomains(fb::Transaction& transaction, const QStringList& names);
std::optional<DomainDefinition> readDomain(fb::Transaction& transaction, const QString& name);

// The type as a domain declares it: "VARCHAR(60) CHARACTER SET WIN1252", "NUMERIC(15,2)",
// "BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET UTF8", "INTEGER [1:3]".
QString domainTypeText(const DomainDefinition& domain);

// The whole CREATE DOMAIN: type, DEFAULT, NOT NULL, CHECK and COLLATE, ending with ";". The script
// breaks the line before "AS " with one CR; the DDL tab writes " AS " and breaks the line after it.
enum class CreateLayout { Script, Tab };
QString createDomainStatement(const DomainDefinition& domain, CreateLayout layout);

// The wanted domain with another type chosen (name, length, precision, scale, sub-type, segment as the
// windows offer them): the original type when the declaration is the same, else the chosen one, a text
// type keeping the character set (and collation) of a text domain.
DomainDefinition withChosenType(const DomainDefinition& domain, const core::ColumnType& chosen);

// Why Firebird cannot change the type of the domain in place to `to`; empty when it can (or when the
// type does not change). Firebird refuses these with an error; we say so before anything runs.
QString typeChangeRefusal(const DomainDefinition& from, const DomainDefinition& to);

// One ALTER DOMAIN with a line (joined by CR) for each clause that differs: TO, TYPE, SET/DROP DEFAULT,
// DROP CONSTRAINT and ADD CONSTRAINT, SET/DROP NOT NULL; ends with ";". Empty when nothing differs.
QString alterDomainStatement(const DomainDefinition& from, const DomainDefinition& to);

// A column built on a domain: the table and the column.
using DomainColumn = std::pair<QString, QString>;
// The columns built on the domain that carry a NOT NULL of their own. Throws fb::Error.
std::vector<DomainColumn> columnsWithOwnNotNull(fb::Transaction& transaction, const QString& domain);

// What the alter-domain dialog asks for the domain of a column.
struct DomainAlteration {
    DomainDefinition from;
    DomainDefinition to;              // name, type, default and check as wanted; notNull unused
    bool columnNotNullBefore = false; // the column's NOT NULL mark when the dialog opened
    bool columnNotNullAfter = false;  // and as the user left it
    std::vector<DomainColumn> columnsWithOwnNotNull;
};
// The script of the dialog (statements joined by CR LF) or, when Firebird cannot make the change in
// place, the refusal and no script. Setting NOT NULL sets it on the domain; clearing it drops it from
// the domain and from every column built on the domain, so the columns become nullable.
struct AlterDomainPlan {
    QString refusal;
    QString script;
};
AlterDomainPlan planDomainAlteration(const DomainAlteration& alteration);

} // namespace qm::objects
