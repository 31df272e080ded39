#pragma once

#include "core/TItemKind.h"

#include <QString>
#include <vector>

namespace qm::shell {

using core::TItemKind;

// The registered-databases file "databases.qmrx": one section per database, named after its connection
// name, with the user name and password encrypted (core/Cipher.h). Written with mode 0600.
class RegisteredDatabases {
public:
    // The client library a section without LibraryName uses.
    static QString defaultLibrary();

    struct LoadResult {
        std::vector<TItemKind> databases; // in file order, each with a new serial and its connection object
        QString backupPath;               // where a damaged file was copied (at load, before any write)
        QString error;                    // a file that could not be rewritten (migration)
    };

    // Reads the file; plain-text credentials are encrypted in place (value by value, so a value that is
    // already encrypted is never encrypted twice).
    static LoadResult load(const QString& path);
    // Rewrites the file from the database records, in order. False (with error) when it cannot be written.
    static bool save(const QString& path, const std::vector<TItemKind>& databases, QString* error = nullptr);

    // The record of a database as it is registered: kind "Banco", a new serial, its connection object.
    static TItemKind makeRecord(const QString& connectionName, const QString& databasePath,
                                const QString& serverName, const QString& user, const QString& password,
                                const QString& clientLibrary, const QString& serverVersion);
};

} // namespace qm::shell
