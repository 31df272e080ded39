#pragma once

#include "fb/Client.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace fb {

struct ServiceParams {
    QString server; // empty: the local service manager, in this process (embedded)
    QString user;
    QString password;
    QString clientLibrary;
};

// One line of a service's report, delivered as the server sends it.
using LineHandler = std::function<void(const QString& line)>;

// The server's service manager: backup, restore and database statistics.
class Service {
public:
    explicit Service(const ServiceParams& params);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // options: isc_spb_bkp_* flags.
    void backup(const QString& database, const QString& backupFile, uint32_t options, bool verbose,
                const LineHandler& onLine);
    // options: isc_spb_res_* flags (create or replace among them); pageSize 0: the backup's own.
    void restore(const QString& backupFile, const QString& database, uint32_t options, int pageSize,
                 bool verbose, const LineHandler& onLine);
    // The header page statistics (as gstat -h reports them), line by line.
    QStringList statisticsHeader(const QString& database);

private:
    void start(const std::string& spb);
    void readLines(const LineHandler& onLine);

    std::shared_ptr<Client> m_client;
    isc_svc_handle m_handle = 0;
};

} // namespace fb
