/*
 * Builds the single exception type from a server status vector. It keeps every message line the
 * client library interprets, the SQLCODE and SQLSTATE derived from the vector, the code in its
 * first slot, and a copy of the vector's values.
 */
#include "fb/Error.h"

#include "fb/Client.h"

#include <QStringList>

namespace fb {

Error::Error(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

Error Error::fromStatus(const Client& client, const ISC_STATUS* status) {
    const Api& api = client.api();
    QStringList lines;
    char buffer[1024];
    const ISC_STATUS* cursor = status;
    // fb_interpret moves cursor past one message per call and returns 0 once none is left.
    while (api.fb_interpret(buffer, sizeof buffer, &cursor) > 0)
        lines << QString::fromUtf8(buffer);
    // Later lines are joined with "\n-", so each one starts with a dash.
    Error error(lines.join(QStringLiteral("\n-")));
    error.m_sqlCode = api.isc_sqlcode(status);
    char state[FB_SQLSTATE_SIZE] = {};
    api.fb_sqlstate(state, status);
    error.m_sqlState = QString::fromLatin1(state);
    // Slot 0 holds the argument tag, so the first code is in slot 1.
    error.m_gdsCode = status[1];
    // The vector ends at the first isc_arg_end; string arguments are pointers, kept only as values.
    for (const ISC_STATUS* p = status;; p += 2) {
        error.m_status.push_back(p[0]);
        if (p[0] == isc_arg_end)
            break;
        error.m_status.push_back(p[1]);
        // A counted string argument spans three slots, a length and a pointer after its tag; ++p
        // plus the loop's p += 2 steps over all three.
        if (p[0] == isc_arg_cstring) {
            error.m_status.push_back(p[2]);
            ++p;
        }
    }
    return error;
}

bool Error::isCancelled() const {
    return m_gdsCode == isc_cancelled;
}

} // namespace fb
