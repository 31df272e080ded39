#include "core/RegisteredDatabases.h"

#include "core/Cipher.h"
#include "core/IniFile.h"
#include "fb/Client.h"

#include <QLockFile>
#include <QSet>

namespace qm::core {

namespace {

const QString KeyConnection = QStringLiteral("ConnectioName");
const QString KeyDatabase = QStringLiteral("DatabaseName");
const QString KeyServer = QStringLiteral("ServerName");
const QString KeyUser = QStringLiteral("ServerUser");
const QString KeyPassword = QStringLiteral("ServerPassword");
const QString KeyVersion = QStringLiteral("FBVersion");
const QString KeyLibrary = QStringLiteral("LibraryName");

using Fields = RegisteredDatabasesFile::Fields;

using Entries = std::vector<std::pair<QString, QString>>;

// The key of a section name in the sets below: names compare without regard to letter case.
QString folded(const QString& section) {
    for (QChar c : section)
        if (c.unicode() >= 128)
            return section.toCaseFolded();
    QString key = section;
    for (QChar& c : key)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return key;
}

QString valueIn(const Entries& entries, const QString& key, const QString& fallback = {}) {
    for (const auto& [k, v] : entries)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    return fallback;
}

// The decrypted credential, or the value itself when it is stored in plain text.
QString credential(const QString& stored, bool& plain) {
    const auto decrypted = core::cipher::AESDecryptString(stored, core::cipher::passPhrase());
    plain = !decrypted;
    return decrypted.value_or(stored);
}

// The section's registration; plain is set when a credential is stored in plain text.
Fields fieldsOf(const Entries& entries, const QString& section, bool& plain) {
    Fields f;
    f.connectionName = valueIn(entries, KeyConnection);
    if (f.connectionName.isEmpty())
        f.connectionName = section;
    f.databaseName = valueIn(entries, KeyDatabase);
    f.serverName = valueIn(entries, KeyServer);
    bool plainUser = false, plainPassword = false;
    f.user = credential(valueIn(entries, KeyUser), plainUser);
    f.password = credential(valueIn(entries, KeyPassword), plainPassword);
    plain = plainUser || plainPassword;
    f.serverVersion = valueIn(entries, KeyVersion);
    f.library = valueIn(entries, KeyLibrary, RegisteredDatabases::defaultLibrary());
    return f;
}

Fields fieldsOf(const TItemKind& r) {
    return {r.ConnectionName,
            r.DatabaseName,
            r.ServerName,
            r.UserName,
            r.Password,
            r.ServerVersion,
            r.ClientLibrary.isEmpty() ? RegisteredDatabases::defaultLibrary() : r.ClientLibrary};
}

void writeSection(core::IniFile& ini, const QString& section, const Fields& f) {
    ini.setValue(section, KeyConnection, f.connectionName);
    ini.setValue(section, KeyDatabase, f.databaseName);
    ini.setValue(section, KeyServer, f.serverName);
    ini.setValue(section, KeyUser, core::cipher::AESEncryptString(f.user, core::cipher::passPhrase()));
    ini.setValue(section, KeyPassword,
                 core::cipher::AESEncryptString(f.password, core::cipher::passPhrase()));
    ini.setValue(section, KeyVersion, f.serverVersion);
    ini.setValue(section, KeyLibrary, f.library);
}

// A section as the file holds it, every key kept (keys of later builds too).
struct StoredSection {
    QString name;
    Entries entries;
    Fields fields;
    bool plainCredentials = false;
};

std::vector<StoredSection> storedSections(const core::IniFile& ini) {
    std::vector<StoredSection> list;
    // A binary file is no list of databases: its "sections" would be noise.
    if (ini.state() == core::IniFile::State::Binary)
        return list;
    for (const QString& section : ini.sections()) {
        StoredSection s{section, ini.entries(section), {}, false};
        s.fields = fieldsOf(s.entries, section, s.plainCredentials);
        list.push_back(std::move(s));
    }
    return list;
}

void copySection(core::IniFile& ini, const StoredSection& s, const QString& name) {
    for (const auto& [key, value] : s.entries)
        ini.setValue(name, key, value);
}

// Holds the lock beside the file while the file is written; another instance's save waits for it.
class WriteLock {
public:
    WriteLock(const QString& path, int timeout) : m_lock(path + QStringLiteral(".lock")) {
        m_locked = m_lock.tryLock(timeout);
        if (m_locked)
            return;
        m_error = m_lock.error() == QLockFile::LockFailedError
                      ? QStringLiteral("O arquivo \"%1\" está sendo gravado por outra instância do programa; "
                                       "tente novamente.")
                            .arg(path)
                      : QStringLiteral("Não foi possível criar o arquivo de bloqueio \"%1.lock\".").arg(path);
    }
    bool locked() const { return m_locked; }
    const QString& error() const { return m_error; }

private:
    QLockFile m_lock;
    bool m_locked = false;
    QString m_error;
};

// Encrypts the credentials stored in plain text, value by value, in the file as it is now.
bool migratePlainCredentials(const QString& path, QString& error) {
    WriteLock lock(path, 10000);
    if (!lock.locked()) {
        error = lock.error();
        return false;
    }
    core::IniFile ini(path);
    ini.setPrivate(true);
    if (ini.state() == core::IniFile::State::Binary)
        return true;
    bool changed = false;
    for (const QString& section : ini.sections()) {
        for (const QString& key : {KeyUser, KeyPassword}) {
            bool plain = false;
            const QString value = credential(ini.value(section, key), plain);
            if (plain) {
                ini.setValue(section, key, core::cipher::AESEncryptString(value, core::cipher::passPhrase()));
                changed = true;
            }
        }
    }
    if (changed && !ini.save()) {
        error = ini.errorString();
        return false;
    }
    return true;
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
    r.ClientLibrary = clientLibrary.isEmpty() ? defaultLibrary() : clientLibrary;
    r.ServerVersion = serverVersion;
    r.DatabaseSerial = core::newDatabaseSerial();
    r.OwnerSerial = 0;
    r.Database = std::make_shared<core::DatabaseConnection>(r.connection());
    return r;
}

RegisteredDatabases::LoadResult RegisteredDatabases::load(const QString& path) {
    return RegisteredDatabasesFile(path).load();
}

bool RegisteredDatabases::save(const QString& path, const std::vector<TItemKind>& databases, QString* error) {
    WriteLock lock(path, 10000);
    core::IniFile ini(path);
    ini.setPrivate(true);
    ini.clear();
    for (const TItemKind& r : databases)
        if (r.isDatabase())
            writeSection(ini, r.ObjectName, fieldsOf(r));
    const bool ok = lock.locked() && ini.save();
    if (!ok && error)
        *error = lock.locked() ? ini.errorString() : lock.error();
    return ok;
}

RegisteredDatabasesFile::RegisteredDatabasesFile(QString path) : m_path(std::move(path)) {}

RegisteredDatabases::LoadResult RegisteredDatabasesFile::load() {
    RegisteredDatabases::LoadResult result;
    m_known.clear();
    core::IniFile ini(m_path);
    ini.setPrivate(true);
    // A damaged file is kept as it was before anything can write over it, and the user is told where.
    if (ini.isDamaged() && !ini.preserveDamaged())
        result.error = ini.errorString();
    result.backupPath = ini.backupPath();
    bool plainCredentials = false;
    for (const StoredSection& s : storedSections(ini)) {
        plainCredentials = plainCredentials || s.plainCredentials;
        const Fields& f = s.fields;
        TItemKind r = RegisteredDatabases::makeRecord(f.connectionName, f.databaseName, f.serverName, f.user,
                                                      f.password, f.library, f.serverVersion);
        // The section name stays the object name, as the file is keyed by it.
        r.ObjectName = s.name;
        result.databases.push_back(std::move(r));
        m_known.insert(folded(s.name), f);
    }
    if (plainCredentials) {
        QString error;
        if (!migratePlainCredentials(m_path, error))
            result.error = error;
    }
    return result;
}

bool RegisteredDatabasesFile::save(const std::vector<TItemKind>& databases, QString* error) {
    WriteLock lock(m_path, m_lockTimeout);
    if (!lock.locked()) {
        if (error)
            *error = lock.error();
        return false;
    }
    core::IniFile ini(m_path);
    ini.setPrivate(true);
    // A missing or unreadable file has nothing to merge with: the list is written as it is.
    const bool merge = ini.state() != core::IniFile::State::Missing &&
                       ini.state() != core::IniFile::State::Binary &&
                       ini.state() != core::IniFile::State::Unreadable;
    const std::vector<StoredSection> stored = storedSections(ini);
    QHash<QString, size_t> storedIndex;
    for (size_t i = 0; i < stored.size(); ++i)
        storedIndex.insert(folded(stored[i].name), i);
    ini.clear();

    QSet<QString> listed; // the sections of this instance's list
    for (const TItemKind& r : databases)
        if (r.isDatabase())
            listed.insert(folded(r.ObjectName));
    QHash<QString, Fields> known;
    QSet<QString> taken; // sections of the new file
    size_t nextStored = 0;
    // Registrations another instance added, in the file's order up to a stored section.
    auto copyAdded = [&](size_t upTo) {
        for (; merge && nextStored < upTo; ++nextStored) {
            const StoredSection& s = stored[nextStored];
            const QString key = folded(s.name);
            if (!listed.contains(key) && !m_known.contains(key) && !taken.contains(key)) {
                copySection(ini, s, s.name);
                taken.insert(key);
            }
        }
    };
    std::vector<const StoredSection*> renamed;
    for (const TItemKind& r : databases) {
        if (!r.isDatabase())
            continue;
        const QString key = folded(r.ObjectName);
        const Fields f = fieldsOf(r);
        known.insert(key, f);
        const auto onDisk = merge ? storedIndex.constFind(key) : storedIndex.constEnd();
        const StoredSection* current = onDisk == storedIndex.constEnd() ? nullptr : &stored[*onDisk];
        const auto was = m_known.constFind(key);
        const bool unchanged = merge && was != m_known.constEnd() && *was == f;
        // Unchanged here and gone from the file: another instance unregistered it.
        if (unchanged && !current)
            continue;
        // What others added before it in the file goes before it; a new one comes after all of them.
        copyAdded(current ? *onDisk : stored.size());
        if (unchanged) {
            // The file's version wins: another instance may have registered it anew.
            if (!taken.contains(key))
                copySection(ini, *current, current->name);
        } else {
            if (current && was == m_known.constEnd() && current->fields != f && !taken.contains(key))
                renamed.push_back(current); // the same name registered by another instance
            writeSection(ini, r.ObjectName, f);
        }
        taken.insert(key);
    }
    copyAdded(stored.size());
    for (const StoredSection* s : renamed) {
        QString name;
        for (int n = 2; name.isEmpty() || taken.contains(folded(name)); ++n)
            name = QStringLiteral("%1 (%2)").arg(s->name).arg(n);
        copySection(ini, *s, name);
        ini.setValue(name, KeyConnection, name);
        taken.insert(folded(name));
    }
    if (!ini.save()) {
        if (error)
            *error = ini.errorString();
        return false;
    }
    m_known = std::move(known);
    return true;
}

} // namespace qm::core
