#include "services/BackupRestore.h"

#include "fb/Statement.h"
#include "services/ServiceOptions.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace qm::services {

namespace {

// Stopping a backup: detaching from the service alone leaves the server writing the whole file, so the
// attachment through which the server reads the database is ended; the backup then fails, and the
// server removes the file it was writing. The attachments there before the backup began are noted
// first, so that only the backup's own is ended.
class BackupInterrupter {
public:
    explicit BackupInterrupter(const fb::ConnectParams& params) {
        try {
            m_monitor = fb::Attachment::attach(params);
            m_before = candidates();
        } catch (const fb::Error&) {
            // The backup runs all the same; a stop then only detaches.
            m_monitor = {};
        }
    }

    bool interrupt() {
        if (!m_monitor.isAttached())
            return false;
        try {
            // The backup's attachment may be a moment away when the stop comes at once.
            for (int attempt = 0; attempt < 20; ++attempt) {
                bool ended = false;
                for (const QString& id : candidates()) {
                    if (m_before.contains(id))
                        continue;
                    bool numeric = false;
                    const qint64 number = id.toLongLong(&numeric);
                    if (!numeric)
                        continue;
                    fb::Transaction tr(m_monitor);
                    tr.executeImmediate(
                        QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1")
                            .arg(number));
                    tr.commit();
                    ended = true;
                }
                if (ended)
                    return true;
                QThread::msleep(100);
            }
        } catch (const fb::Error&) {
        }
        return false;
    }

private:
    // Attachments of this user made through a service manager (no client process of their own).
    QStringList candidates() {
        fb::Transaction tr(m_monitor, {fb::Isolation::ReadCommitted, true, 0, true});
        return fb::queryStrings(tr, QStringLiteral("SELECT MON$ATTACHMENT_ID FROM MON$ATTACHMENTS WHERE "
                                                   "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                                                   "MON$SYSTEM_FLAG = 0 AND MON$REMOTE_PROCESS IS NULL AND "
                                                   "MON$USER = CURRENT_USER"));
    }

    fb::Attachment m_monitor;
    QStringList m_before;
};

void restoreOnce(const ServiceTarget& target, const RestoreRequest& request, uint32_t targetOption,
                 bool verbose, const RunHooks& hooks) {
    fb::Service service(target.serviceParams(request.credentials));
    service.setStop(hooks.stopRequested);
    service.restore(request.backupFile, target.path, request.options | targetOption, request.pageSize,
                    verbose, hooks.onLine);
}

// A restore that fails half-way leaves a database that opens but is shut down (or none at all): a whole
// one is online.
void checkWhole(const ServiceTarget& target, const Credentials& credentials) {
    QString mode;
    try {
        fb::Attachment a = fb::Attachment::attach(target.connectParams(credentials));
        {
            fb::Transaction tr(a, {fb::Isolation::ReadCommitted, true, 0, true});
            mode =
                fb::queryStrings(tr, QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).value(0);
        }
        a.detach();
    } catch (const fb::Error& e) {
        throw ServiceRunError(ServiceRunError::Reason::Incomplete, target.location(), e.message());
    }
    if (mode != QLatin1String("0"))
        throw ServiceRunError(ServiceRunError::Reason::Incomplete, target.location(),
                              QStringLiteral("the restore left the database shut down"));
}

void dropQuietly(const ServiceTarget& target, const Credentials& credentials) {
    try {
        fb::Attachment::attach(target.connectParams(credentials)).drop();
    } catch (const fb::Error&) {
    }
}

// Removes what a restore left at target: the file itself when it is one of this machine (a restore
// still running there goes on into a file that no longer has a name), else the database it holds.
void discard(const ServiceTarget& target, const Credentials& credentials) {
    if (target.sharesFiles() && QFileInfo::exists(target.path))
        QFile::remove(target.path);
    else
        dropQuietly(target, credentials);
}

bool canMoveHere(const ServiceTarget& temp, const RestoreRequest& request) {
    const QFileInfo file(temp.path);
    return request.useLocalFiles && temp.sharesFiles() && file.exists() &&
           QFileInfo(file.absolutePath()).isWritable();
}

// Puts the whole restored copy in the target's place: the existing database is dropped (which fails
// while it is in use) and the copy renamed.
void moveIntoPlace(const ServiceTarget& temp, const ServiceTarget& target, const RestoreRequest& request) {
    if (QFileInfo::exists(target.path)) {
        if (!request.replace) {
            discard(temp, request.credentials);
            throw ServiceRunError(ServiceRunError::Reason::TargetExists, target.location(), {});
        }
        try {
            fb::Attachment::attach(target.connectParams(request.credentials)).drop();
        } catch (const fb::Error& e) {
            discard(temp, request.credentials);
            throw ServiceRunError(ServiceRunError::Reason::ReplaceRefused, target.location(), e.message());
        }
    }
    if (std::rename(QFile::encodeName(temp.path).constData(), QFile::encodeName(target.path).constData()) !=
        0)
        throw ServiceRunError(ServiceRunError::Reason::CopyKept, temp.location(),
                              QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

ServiceRunError::ServiceRunError(Reason reason, const QString& path, const QString& detail)
    : fb::Error([&] {
          switch (reason) {
          case Reason::TargetExists:
              return QStringLiteral("The database %1 exists already").arg(path);
          case Reason::Incomplete:
              return QStringLiteral("The restored database is incomplete (%1); nothing was replaced")
                  .arg(detail);
          case Reason::ReplaceRefused:
              return QStringLiteral("The database %1 could not be replaced: %2").arg(path, detail);
          case Reason::CopyKept:
              return QStringLiteral("The restored database could not be put in place (%1); it is kept as %2")
                  .arg(detail, path);
          }
          return detail;
      }()),
      m_reason(reason), m_path(path), m_detail(detail) {}

void runBackup(const BackupRequest& request, const RunHooks& hooks) {
    const ServiceTarget target = ServiceTarget::fromLocation(request.database);
    // On the embedded engine the last attachment to leave a database closes it, on its own thread. The
    // service's thread is not waited for: were it the last to leave and the program ended meanwhile,
    // the engine would be unloaded under it. Holding the database open until the service has ended
    // makes this thread the one that closes it.
    std::optional<fb::Attachment> holder;
    if (target.server.isEmpty()) {
        try {
            holder = fb::Attachment::attach(target.connectParams(request.credentials));
        } catch (const fb::Error&) {
            // The service reports why the database cannot be opened.
        }
    }
    fb::Service service(target.serviceParams(request.credentials));
    std::unique_ptr<BackupInterrupter> interrupter;
    if (hooks.stopRequested) {
        interrupter = std::make_unique<BackupInterrupter>(target.connectParams(request.credentials));
        service.setStop(hooks.stopRequested, [&interrupter] { return interrupter->interrupt(); });
    }
    try {
        service.backup(target.path, request.backupFile, request.options, request.verbose, hooks.onLine);
    } catch (const fb::ServiceStopped&) {
        // Should the server still be writing, the file loses its name now.
        const ServiceTarget file = target.withPath(request.backupFile);
        if (file.sharesFiles() && QFileInfo::exists(file.path))
            QFile::remove(file.path);
        throw;
    }
}

QString temporaryRestorePath(const QString& targetPath) {
    if (targetPath.lastIndexOf(u'/') < 0 && targetPath.lastIndexOf(u'\\') < 0)
        return {};
    return targetPath + QStringLiteral(".restore-%1.tmp")
                            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

void runRestore(const RestoreRequest& request, const RunHooks& hooks) {
    const ServiceTarget target = ServiceTarget::fromLocation(request.database);
    const uint32_t targetOption = restoreTargetOption(request.replace);
    if (!request.replace && target.sharesFiles() && QFileInfo::exists(target.path))
        throw ServiceRunError(ServiceRunError::Reason::TargetExists, target.location(), {});

    const QString tempPath = temporaryRestorePath(target.path);
    if (tempPath.isEmpty()) {
        // An alias: only the server knows where its file is, so the restore goes straight to it.
        try {
            restoreOnce(target, request, targetOption, request.verbose, hooks);
            checkWhole(target, request.credentials);
        } catch (const fb::Error&) {
            if (!request.replace)
                dropQuietly(target, request.credentials);
            throw;
        }
        return;
    }

    const ServiceTarget temp = target.withPath(tempPath);
    try {
        restoreOnce(temp, request, restoreTargetOption(false), request.verbose, hooks);
        checkWhole(temp, request.credentials);
    } catch (const fb::Error&) {
        discard(temp, request.credentials);
        throw;
    }
    if (canMoveHere(temp, request)) {
        moveIntoPlace(temp, target, request);
        return;
    }
    // The server's files are out of reach of this program: the backup, now known to restore whole, is
    // restored once more, straight into the target; the copy stays should that fail. This pass is not
    // stopped: a stop would leave the target half-written.
    try {
        restoreOnce(target, request, targetOption, false, {hooks.onLine, {}});
        checkWhole(target, request.credentials);
    } catch (const fb::Error& e) {
        if (!request.replace)
            dropQuietly(target, request.credentials);
        throw ServiceRunError(ServiceRunError::Reason::CopyKept, temp.location(), e.message());
    }
    dropQuietly(temp, request.credentials);
}

} // namespace qm::services
