#pragma once

#include "core/ConnectionValues.h"
#include "fb/Attachment.h"

#include <QString>

namespace qm::core {

// The database connection object of a registered database: one per database node, shared by every
// node and every window of that database. Windows bind their own transactions to attachment().
class DatabaseConnection {
public:
    explicit DatabaseConnection(const ConnectionValues& values);

    const QString& DatabaseName() const { return m_params.database; }
    const QString& UserName() const { return m_params.user; }
    const QString& Password() const { return m_params.password; }
    const QString& LibraryName() const { return m_params.clientLibrary; }
    int SQLDialect() const { return m_params.dialect; }
    const fb::ConnectParams& params() const { return m_params; }

    bool connected() const { return m_attachment.isAttached(); }
    // Attaches (no-op when attached); throws fb::Error.
    void connect();
    void disconnect();
    fb::Attachment& attachment() { return m_attachment; }

private:
    fb::ConnectParams m_params;
    fb::Attachment m_attachment;
};

} // namespace qm::core
