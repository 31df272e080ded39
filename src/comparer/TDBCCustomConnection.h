#pragma once

#include "fb/Attachment.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace qm::comparer {

// Where and as whom to connect.
struct TDBCConnectOptions {
    QString DatabaseName;
    QString UserName;
    QString Password;
    QString RoleName;
    QString ClientLibrary; // empty: the default client library
};

// What the server tells about the database it serves: the client layer's own description.
using TDBCServerInfo = fb::DatabaseInfo;

// Options the engine and the connection agree on.
struct TDBCEngineOptions {
    int SQLDialect = 3;
    QString DBCharSet; // the database's default character set once connected; SET NAMES before
    TDBCServerInfo ServerInfo;
};

// The database clause of CREATE DATABASE.
struct TDBCCreateOptions {
    int pageSize = 0;       // 0: the server's default
    QString defaultCharset; // empty: none
};

// A statement run through the connection's transaction. Parameters are named ":NAME" in the text
// when the text is given with named parameters.
class TDBCCustomQuery {
public:
    virtual ~TDBCCustomQuery() = default;
    virtual void SetSQL(const QString& sql, bool namedParams = false) = 0;
    // The parameter names of the text, in order (named parameters only).
    virtual QStringList ParamNames() const = 0;
    virtual void SetParamBytes(int index, const QByteArray& value) = 0;
    // Executes the text; with rows, the rows it gives back are fetched and their count returned (-1 when
    // it gives back none).
    virtual qint64 ExecQuery(bool rows = false) = 0;
    // Prepares the text without executing it (to see that the server accepts it).
    virtual void Prepare() = 0;
    virtual void Clear() = 0;
};

// The connection the script engine runs through; failures throw fb::Error.
class TDBCCustomConnection {
public:
    virtual ~TDBCCustomConnection() = default;

    TDBCConnectOptions ConnectOptions;
    TDBCEngineOptions EngineOptions;

    virtual bool Connected() const = 0;
    virtual void Connect() = 0;
    // Commits an active transaction first.
    virtual void Disconnect() = 0;
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;
    virtual std::unique_ptr<TDBCCustomQuery> CreateQuery() = 0;
    virtual void CreateDatabase(const TDBCCreateOptions& options) = 0;
    // Connects again with another connection character set.
    virtual void Reconnect(const QString& charset) = 0;
};

} // namespace qm::comparer
