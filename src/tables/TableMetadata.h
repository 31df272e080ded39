#pragma once

#include "core/ColumnTypeName.h"
#include "fb/Attachment.h"
#include "fb/Value.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qm::tables {

// One column of a table, as the "Campos" tab lists it.
struct TableField {
    QString name; // "Nome do Campo", trimmed
    core::ColumnType type;
    QString typeName;        // "Tipo do Campo"
    bool notNull = false;    // "Não Nulo": declared NOT NULL by the column or by its domain
    bool ownNotNull = false; // "Não Nulo2": the column's own flag
    bool domainNotNull = false;
    QString fieldSource; // CAMPO_FISICO
    QString domain;      // DOMINIO: the field source unless the server made it ("RDB$...")
    bool primaryKey = false;
    bool foreignKey = false;
    int position = 0;   // POSICAO, counted from 1
    QString computedBy; // COMPUTEDBY, with its own parentheses
    QString charset;    // character set of text columns and BLOBs

    // "Tamanho do Campo" (characters), "Precisão", "Escala": empty where they do not apply.
    QString sizeText() const;
    QString precisionText() const;
    QString scaleText() const;
};

// One key of a table; fields are joined by "," without blanks, in segment order.
struct TableKey {
    QString name;
    QString indexName;
    QString fields;
    QString onUpdate;
    QString onDelete;
    QString referTable;
    QString referFields;
    QStringList fieldNames; // the same lists, one name per entry
    QStringList referFieldNames;
};

inline const QString PrimaryKey = QStringLiteral("PRIMARY KEY");
inline const QString ForeignKey = QStringLiteral("FOREIGN KEY");
inline const QString UniqueKey = QStringLiteral("UNIQUE");

// Information about a domain, for the field editor.
struct DomainInfo {
    core::ColumnType type;
    bool notNull = false;
    QString computedBy;
    bool found = false;
};

// Reads the structure of one table from the system tables, in a transaction owned by the caller (it is
// started when needed). Values go to the server as parameters, never inside the text.
class TableMetadata {
public:
    TableMetadata(fb::Transaction& transaction, const QString& table);

    const QString& table() const { return m_table; }
    // The database the reads go to.
    const fb::Attachment& attachment() const { return m_transaction.attachment(); }

    // The columns in position order, with the key marks from the given key field names.
    std::vector<TableField> LoadFieldList(const QStringList& primaryKeyFields = {},
                                          const QStringList& foreignKeyFields = {});
    // The keys of one type ("PRIMARY KEY", "FOREIGN KEY", "UNIQUE"), ordered by name.
    std::vector<TableKey> LoadConstraintList(const QString& keyType);
    // The names of all fields of all keys of one type.
    QStringList GetKeyFieldList(const QString& keyType);

    // The database's default character set ("NONE" when it has none).
    QString defaultCharset();
    // The user tables of the database, trimmed, by name.
    QStringList FillTableNames();
    // The columns of any table, in position order.
    QStringList fieldNames(const QString& table);
    // User domains, user generators (in the server's order).
    QStringList domainNames();
    QStringList generatorNames();
    DomainInfo domainInfo(const QString& domain);

private:
    fb::Transaction& transaction();
    // The first column of every row, trimmed.
    QStringList names(const QString& sql, const std::vector<fb::Value>& params = {});

    fb::Transaction& m_transaction;
    QString m_table;
};

} // namespace qm::tables
