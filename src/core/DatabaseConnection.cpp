#include "core/DatabaseConnection.h"

#include "fb/Error.h"

namespace qm::core {

DatabaseConnection::DatabaseConnection(const ConnectionValues& values) : m_params(values.connectParams()) {}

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
        m_attachment = fb::Attachment();
    }
}

} // namespace qm::core
