/*
 * Holds one database's connection parameters and an attachment made on demand: connect attaches
 * only when not yet attached, and disconnect detaches and resets to an empty attachment.
 */
#include "shell/DatabaseConnection.h"

#include "fb/Error.h"

namespace qm {

DatabaseConnection::DatabaseConnection(const QString& serverName, const QString& databasePath,
                                       const QString& user, const QString& password,
                                       const QString& clientLibrary) {
    // Example: server "srv" and path "/d/a.fdb" give "srv:/d/a.fdb", while an empty server gives
    // the path alone.
    m_params.database = databaseName(serverName, databasePath);
    m_params.user = user;
    m_params.password = password;
    m_params.clientLibrary = clientLibrary;
    m_params.dialect = 3;
}

QString DatabaseConnection::databaseName(const QString& serverName, const QString& databasePath) {
    return serverName.isEmpty() ? databasePath : serverName + u':' + databasePath;
}

void DatabaseConnection::connect() {
    if (!m_attachment.isAttached())
        m_attachment = fb::Attachment::attach(m_params);
}

void DatabaseConnection::disconnect() {
    if (m_attachment.isAttached()) {
        try {
            m_attachment.detach();
        } catch (const fb::Error&) {
            // A server that went away: the attachment is gone all the same.
        }
        // The attachment is reset even after a failed detach, so a later connect attaches again.
        m_attachment = fb::Attachment();
    }
}

} // namespace qm
