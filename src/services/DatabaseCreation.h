#pragma once

#include "fb/Attachment.h"

#include <QString>
#include <QStringList>

namespace qm::services {

// A new, empty database: where, as whom, and its page size, SQL dialect and default character set.
struct DatabaseCreation {
    QString server;   // empty: a file of this machine, made by the embedded engine
    QString fileName; // the path as the server sees it
    QString user;
    QString password;
    int pageSize = 16384;
    int dialect = 3;
    QString characterSet = QStringLiteral("UTF8");
    QString clientLibrary; // empty: the default client library

    // server ":" file name, or the file name alone.
    QString location() const;
    // The parameters of the creation. The credentials travel as connection parameters, never inside
    // a statement text (which a server may log).
    fb::CreateParams createParams() const;
    // Creates the database and lets it go; throws fb::Error (the server's or the client library's
    // message). An existing file is refused by the server.
    void create() const;
};

// The default character sets offered: UTF8 first, then NONE, then the others Firebird knows.
QStringList characterSetChoices();

} // namespace qm::services
