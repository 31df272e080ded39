#pragma once

#include "comparer/TDBCCustomConnection.h"
#include "fb/Attachment.h"

#include <memory>

namespace qm::comparer {

// The script engine's connection over the Firebird client layer. Every statement runs in its one
// transaction (concurrency, no wait).
class TDBCConnectionFIB : public TDBCCustomConnection {
public:
    TDBCConnectionFIB() = default;
    ~TDBCConnectionFIB() override;

    bool Connected() const override;
    void Connect() override;
    void Disconnect() override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override;
    std::unique_ptr<TDBCCustomQuery> CreateQuery() override;
    void CreateDatabase(const TDBCCreateOptions& options) override;
    void Reconnect(const QString& charset) override;

    const fb::Attachment& attachment() const { return m_attachment; }

    // The character set the client layer talks in for a requested one: the layer sends and reads text
    // as UTF-8, so every set but NONE is carried as UTF8 (the server converts to the columns' sets).
    static QString wireCharset(const QString& requested);

private:
    fb::ConnectParams params() const;
    void readServerInfo();

    fb::Attachment m_attachment;
    std::unique_ptr<fb::Transaction> m_transaction;
    QString m_charset; // LC_CTYPE of the attachment
};

} // namespace qm::comparer
