#pragma once

#include "core/ConnectionValues.h"
#include "core/DatabaseConnection.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace qm::core {

// Category texts: object kinds are told everywhere by these Portuguese plurals, a database node by
// "Banco". What the program knows of each kind is in ObjectKinds.h.
namespace kind {
inline const QString Banco = QStringLiteral("Banco");
inline const QString Dominios = QStringLiteral("Domínios");
inline const QString Tabelas = QStringLiteral("Tabelas");
inline const QString Visoes = QStringLiteral("Visões");
inline const QString Procedimentos = QStringLiteral("Procedimentos");
inline const QString Automatismos = QStringLiteral("Automatismos");
inline const QString Geradores = QStringLiteral("Geradores");
inline const QString UDFs = QStringLiteral("UDFs");
inline const QString Perfis = QStringLiteral("Perfis");
inline const QString Indices = QStringLiteral("Índices");
inline const QString Excecoes = QStringLiteral("Exceções");
inline const QString Funcoes = QStringLiteral("Funções");
inline const QString Pacotes = QStringLiteral("Pacotes");
} // namespace kind

// The connection record of an explorer node: every window opened for a node reaches its database
// through it.
struct TItemKind {
    QString Kind;
    QString ObjectName;
    QString DatabaseName; // the path as the server sees it
    QString ServerName;   // empty for a local database
    QString ConnectionName;
    QString UserName;
    QString Password;
    int32_t DatabaseSerial = 0; // database nodes only
    int32_t OwnerSerial = 0;    // category and object nodes: their database node's serial
    std::shared_ptr<DatabaseConnection> Database;
    QString ClientLibrary; // database nodes only
    QString ServerVersion;

    bool isDatabase() const { return Kind == kind::Banco; }
    bool isCategory() const { return !isDatabase() && ObjectName.isEmpty(); }
    bool isObject() const { return !isDatabase() && !ObjectName.isEmpty(); }
    // Ties windows and window-bar buttons to their database for this run.
    int32_t databaseId() const { return DatabaseSerial + OwnerSerial; }
    // server ":" path, or the path alone.
    QString location() const { return locationOf(ServerName, DatabaseName); }
    // Where and as whom a window of this node connects: the node's registration values with the client
    // library of its database connection object.
    ConnectionValues connection() const;

    // The record of a category (objectName empty) or object node under this database node's record.
    TItemKind child(const QString& kindText, const QString& objectName = {}) const;
};

// A random serial 0 <= r < 999999999 for a database node.
int32_t newDatabaseSerial();

} // namespace qm::core
