#pragma once

#include "core/TItemKind.h"

#include <QHash>
#include <QString>
#include <vector>

namespace qm::core {

// The registered-databases file "databases.qmrx": one section per database, named after its connection
// name, with the user name and password encrypted (core/Cipher.h). Written with mode 0600, always under
// a lock beside it ("databases.qmrx.lock") held only while it is written.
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
    // Replaces the file by the database records, in order. False (with error) when it cannot be written.
    static bool save(const QString& path, const std::vector<TItemKind>& databases, QString* error = nullptr);

    // The record of a database as it is registered: kind "Banco", a new serial, its connection object.
    static TItemKind makeRecord(const QString& connectionName, const QString& databasePath,
                                const QString& serverName, const QString& user, const QString& password,
                                const QString& clientLibrary, const QString& serverVersion);
};

// The registered-databases file as one running program sees it. Other instances of the program on the
// same home may write the file meanwhile, so a save merges this instance's list with the file as it is
// then (under the lock), and what either instance registered or unregistered survives:
// - a registration this instance knew (loaded or saved) and no longer lists was unregistered here: it goes;
// - a registration in the file that this instance never knew was added by another instance: it stays;
// - a registration listed unchanged since this instance knew it is kept as the file holds it now, and
//   left out when the file no longer holds it (another instance unregistered it);
// - a registration added or changed here is written from its record. When another instance registered
//   the same connection name with other data, that one is kept under a new name ("Name (2)").
// A missing or unreadable file is simply written from the list.
class RegisteredDatabasesFile {
public:
    explicit RegisteredDatabasesFile(QString path = {});

    const QString& path() const { return m_path; }
    // How long a save waits for another instance's lock before it gives up (milliseconds).
    void setLockTimeout(int ms) { m_lockTimeout = ms; }

    RegisteredDatabases::LoadResult load();
    // False (with error) when the file cannot be locked or written; what this instance knows is then
    // unchanged, so a later save merges the same way.
    bool save(const std::vector<TItemKind>& databases, QString* error = nullptr);

    // A registration as the file stores it, decrypted: what tells a change.
    struct Fields {
        QString connectionName, databaseName, serverName, user, password, serverVersion, library;
        bool operator==(const Fields&) const = default;
    };

private:
    QString m_path;
    int m_lockTimeout = 10000;
    QHash<QString, Fields> m_known; // by case-folded section name
};

} // namespace qm::core
