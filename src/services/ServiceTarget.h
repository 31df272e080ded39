#pragma once

#include "fb/Attachment.h"
#include "fb/Service.h"

#include <QString>

namespace qm::services {

// The user, password and client library a service or attachment is made with.
struct Credentials {
    QString user;
    QString password;
    QString clientLibrary; // empty: the default client library
};

// A database (or backup file) as the service manager that handles it sees it: "server:path" is the path
// on that server, through its service manager; a bare path is a file of this machine, through the
// service manager of the embedded engine.
struct ServiceTarget {
    QString server; // "host" or "host/port"; empty: this machine, embedded
    QString path;

    // Splits a location the way Firebird reads it: the text before the first colon names a server,
    // unless the location is a local path ("/data/x.fdb") or begins with a drive letter ("C:\x.fdb").
    static ServiceTarget fromLocation(const QString& location);
    QString location() const;

    // Whether the files the server writes are files of this machine (embedded, or a server on this
    // machine), so that this program can find, move and remove them.
    bool sharesFiles() const;

    fb::ServiceParams serviceParams(const Credentials& credentials) const;
    fb::ConnectParams connectParams(const Credentials& credentials) const;
    // The same server, another path.
    ServiceTarget withPath(const QString& otherPath) const { return {server, otherPath}; }
};

} // namespace qm::services
