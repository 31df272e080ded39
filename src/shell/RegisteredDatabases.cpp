/*
 * Reads and writes the registered-databases INI file as a list of TItemKind records. load opens
 * the file as private and lets a damaged file be copied aside first. It skips a binary file and
 * builds one record per section through makeRecord, decrypting credentials with readCredential.
 * Any plain-text credential it finds is encrypted into the in-memory file, and the file is saved
 * once at the end. save clears the file and writes one section per database record, keyed by
 * ObjectName, encrypting user and password on every write. Both fall back to defaultLibrary where
 * the client library is empty.
 */
#include "shell/RegisteredDatabases.h"

#include "core/Cipher.h"
#include "core/IniFile.h"
#include "fb/Client.h"

namespace qm::shell {

namespace {

// These key names are the file format: a changed name no longer matches files already written.
const QString KeyConnection = QStringLiteral("ConnectioName");
const QString KeyDatabase = QStringLiteral("DatabaseName");
const QString KeyServer = QStringLiteral("ServerName");
const QString KeyUser = QStringLiteral("ServerUser");
const QString KeyPassword = QStringLiteral("ServerPassword");
const QString KeyVersion = QStringLiteral("FBVersion");
const QString KeyLibrary = QStringLiteral("LibraryName");

// The decrypted credential; a value stored in plain text is encrypted in the file and returned as is.
QString readCredential(core::IniFile& ini, const QString& section, const QString& key, bool& migrated) {
    const QString stored = ini.value(section, key);
    // Decryption is tried first, and a value it accepts is returned decrypted. A value it rejects
    // is taken as plain text, written back encrypted and flagged through migrated, so load saves
    // the file only once, after all sections.
    if (auto plain = core::cipher::AESDecryptString(stored, core::cipher::passPhrase()))
        return *plain;
    ini.setValue(section, key, core::cipher::AESEncryptString(stored, core::cipher::passPhrase()));
    migrated = true;
    return stored;
}

} // namespace

QString RegisteredDatabases::defaultLibrary() {
    return QString::fromLatin1(fb::Client::DefaultLibrary);
}

TItemKind RegisteredDatabases::makeRecord(const QString& connectionName, const QString& databasePath,
                                          const QString& serverName, const QString& user,
                                          const QString& password, const QString& clientLibrary,
                                          const QString& serverVersion) {
    TItemKind r;
    r.Kind = core::kind::Banco;
    r.ObjectName = connectionName;
    r.ConnectionName = connectionName;
    r.DatabaseName = databasePath;
    r.ServerName = serverName;
    r.UserName = user;
    r.Password = password;
    // An empty library falls back to defaultLibrary, so a section without LibraryName still names
    // a client library.
    r.ClientLibrary = clientLibrary.isEmpty() ? defaultLibrary() : clientLibrary;
    r.ServerVersion = serverVersion;
    // The serial comes from core::newDatabaseSerial on each call, not from the file; save never
    // writes it, so it is not kept from one run to the next.
    r.DatabaseSerial = core::newDatabaseSerial();
    r.OwnerSerial = 0;
    // The connection object is made after every field above is set, since it is built from the
    // record's own connection().
    r.Database = std::make_shared<core::DatabaseConnection>(r.connection());
    return r;
}

RegisteredDatabases::LoadResult RegisteredDatabases::load(const QString& path) {
    LoadResult result;
    core::IniFile ini(path);
    // Set before any save this object may make, including the migration save below.
    ini.setPrivate(true);
    // A damaged file is kept as it was before anything can write over it, and the user is told where.
    if (ini.isDamaged() && !ini.preserveDamaged())
        result.error = ini.errorString();
    // Set by readCredential when any credential of any section was stored as plain text.
    bool migrated = false;
    // A binary file is no list of databases: its "sections" would be noise. It is copied aside before the
    // first save writes over it.
    const QStringList sections = ini.state() == core::IniFile::State::Binary ? QStringList() : ini.sections();
    for (const QString& section : sections) {
        // A section without a connection name falls back to the section's own name.
        QString name = ini.value(section, KeyConnection);
        if (name.isEmpty())
            name = section;
        const QString user = readCredential(ini, section, KeyUser, migrated);
        const QString password = readCredential(ini, section, KeyPassword, migrated);
        TItemKind r = makeRecord(name, ini.value(section, KeyDatabase), ini.value(section, KeyServer), user,
                                 password, ini.value(section, KeyLibrary), ini.value(section, KeyVersion));
        // The section name stays the object name, as the file is keyed by it.
        r.ObjectName = section;
        result.databases.push_back(std::move(r));
    }
    // The file is written only when something was migrated. A failed save still returns the loaded
    // records and only fills error.
    if (migrated && !ini.save())
        result.error = ini.errorString();
    result.backupPath = ini.backupPath();
    return result;
}

bool RegisteredDatabases::save(const QString& path, const std::vector<TItemKind>& databases, QString* error) {
    core::IniFile ini(path);
    ini.setPrivate(true);
    // Cleared first so that sections of databases no longer in the list do not survive; the file
    // is rebuilt wholly from databases.
    ini.clear();
    for (const TItemKind& r : databases) {
        // Records of other kinds are skipped, so callers may pass a list that mixes databases with
        // other items.
        if (!r.isDatabase())
            continue;
        // ObjectName keys the section, so two records with the same ObjectName write into one
        // section.
        const QString& section = r.ObjectName;
        ini.setValue(section, KeyConnection, r.ConnectionName);
        ini.setValue(section, KeyDatabase, r.DatabaseName);
        ini.setValue(section, KeyServer, r.ServerName);
        // Credentials are encrypted afresh on every save, whatever form they were read in.
        ini.setValue(section, KeyUser,
                     core::cipher::AESEncryptString(r.UserName, core::cipher::passPhrase()));
        ini.setValue(section, KeyPassword,
                     core::cipher::AESEncryptString(r.Password, core::cipher::passPhrase()));
        ini.setValue(section, KeyVersion, r.ServerVersion);
        ini.setValue(section, KeyLibrary, r.ClientLibrary.isEmpty() ? defaultLibrary() : r.ClientLibrary);
    }
    // On failure, error is filled only when a pointer was given; the return value reports the
    // failure either way.
    if (!ini.save()) {
        if (error)
            *error = ini.errorString();
        return false;
    }
    return true;
}

} // namespace qm::shell
