#pragma once

#include "fb/Error.h"
#include "fb/Service.h"
#include "services/ServiceTarget.h"

#include <QString>
#include <functional>

namespace qm::services {

// What a backup or restore reports to, and asks whether it should stop (empty: it never stops).
struct RunHooks {
    fb::LineHandler onLine;
    std::function<bool()> stopRequested;
};

// A failure of the work this program does around a restore; the service's own failures are fb::Error.
class ServiceRunError : public fb::Error {
public:
    enum class Reason {
        TargetExists,   // a new database was asked for, and path exists
        Incomplete,     // the restored database is not whole (detail: why); nothing was replaced
        ReplaceRefused, // the existing database could not be removed (detail: the server's message)
        CopyKept,       // the target could not be written; the restored copy is kept at path (detail: why)
    };
    ServiceRunError(Reason reason, const QString& path, const QString& detail);
    Reason reason() const { return m_reason; }
    const QString& path() const { return m_path; }
    const QString& detail() const { return m_detail; }

private:
    Reason m_reason;
    QString m_path;
    QString m_detail;
};

struct BackupRequest {
    QString database;   // "server:path", or a path of this machine
    QString backupFile; // a file of the machine the database's service manager runs on
    Credentials credentials;
    uint32_t options = 0; // isc_spb_bkp_*
    bool verbose = true;
};

// Writes a backup through the service manager that handles the database. A stopped backup ends the
// server's work as well (through the attachment it reads with) and leaves no file under its name.
void runBackup(const BackupRequest& request, const RunHooks& hooks);

struct RestoreRequest {
    QString backupFile;
    QString database; // the target: "server:path", or a path of this machine
    Credentials credentials;
    uint32_t options = 0; // isc_spb_res_* flags besides create and replace
    int pageSize = 0;     // 0: the backup's own
    bool replace = false; // replace an existing database, rather than create a new one
    bool verbose = true;
    // false: the server's files are taken for out of this program's reach even when the server runs
    // here (as with a server on another machine).
    bool useLocalFiles = true;
};

// Restores into a temporary file beside the target, checks that the result is whole and online, and
// only then puts it in place: moved over the target when the server's files are files of this machine,
// otherwise restored once more straight into the target. A failed or stopped restore leaves the target
// as it was. Throws fb::Error (fb::ServiceStopped when stopped) or ServiceRunError.
void runRestore(const RestoreRequest& request, const RunHooks& hooks);

// The file a restore writes first: beside the target, "<name>.restore-<random>.tmp"; empty when the
// target names no folder (an alias).
QString temporaryRestorePath(const QString& targetPath);

} // namespace qm::services
