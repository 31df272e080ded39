/*
 * Splits a Firebird location into a server and a path, rebuilds the location from them, and makes
 * service and attachment parameters from it together with the credentials.
 */
#include "services/ServiceTarget.h"

#include <QSysInfo>

namespace qm::services {

ServiceTarget ServiceTarget::fromLocation(const QString& location) {
    const qsizetype colon = location.indexOf(u':');
    // No colon, or a colon at the very start, means a bare path of this machine.
    if (colon <= 0)
        return {{}, location};
    const QString head = location.left(colon);
    // A drive letter, or a path whose later part holds a colon.
    if (head.size() == 1 || head.contains(u'\\') || head.startsWith(u'/') || head.startsWith(u'.'))
        return {{}, location};
    return {head, location.mid(colon + 1)};
}

QString ServiceTarget::location() const {
    return server.isEmpty() ? path : server + u':' + path;
}

bool ServiceTarget::sharesFiles() const {
    if (server.isEmpty())
        return true;
    // Only the host counts, so "localhost/3051" gives "localhost"; case is ignored, and any other
    // host, even another address of this machine, counts as remote.
    const QString host = server.section(u'/', 0, 0).toLower();
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") ||
           host == QLatin1String("::1") || host == QLatin1String("[::1]") ||
           host == QSysInfo::machineHostName().toLower();
}

fb::ServiceParams ServiceTarget::serviceParams(const Credentials& credentials) const {
    return {server, credentials.user, credentials.password, credentials.clientLibrary};
}

fb::ConnectParams ServiceTarget::connectParams(const Credentials& credentials) const {
    fb::ConnectParams params;
    params.database = location();
    params.user = credentials.user;
    params.password = credentials.password;
    params.clientLibrary = credentials.clientLibrary;
    return params;
}

} // namespace qm::services
