#pragma once

#include <ibase.h>

#include <QString>
#include <stdexcept>
#include <vector>

namespace fb {

class Client;

// The one exception type of the client layer: the server's whole message (every line, as isql shows
// it), SQLCODE, SQLSTATE, the first GDS code and the status vector it came from.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    static Error fromStatus(const Client& client, const ISC_STATUS* status);

    const QString& message() const { return m_message; }
    long sqlCode() const { return m_sqlCode; }
    const QString& sqlState() const { return m_sqlState; }
    long gdsCode() const { return m_gdsCode; }
    const std::vector<ISC_STATUS>& status() const { return m_status; }

    // True when the error is the one a cancelled operation ends with.
    bool isCancelled() const;

private:
    QString m_message;
    long m_sqlCode = 0;
    QString m_sqlState;
    long m_gdsCode = 0;
    std::vector<ISC_STATUS> m_status;
};

} // namespace fb
