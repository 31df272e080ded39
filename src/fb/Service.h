#pragma once

#include "fb/Client.h"
#include "fb/Error.h"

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

// How a running service call ended when its stop check asked it to stop.
class ServiceStopped : public Error {
public:
    ServiceStopped();
};

// The server's service manager: backup, restore and database statistics.
class Service {
public:
    explicit Service(const ServiceParams& params);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // While a service runs, requested is asked at least once a second and after every piece of the
    // report. When it answers true, interrupt (if any) is called to make the server end the work; when
    // interrupt answers true the rest of the report is read (up to a few seconds) so that the server has
    // cleaned up, then the service is detached and the call throws ServiceStopped.
    void setStop(std::function<bool()> requested, std::function<bool()> interrupt = {});

    // options: isc_spb_bkp_* flags.
    void backup(const QString& database, const QString& backupFile, uint32_t options, bool verbose,
                const LineHandler& onLine);
    // options: isc_spb_res_* flags (create or replace among them); pageSize 0: the backup's own.
    void restore(const QString& backupFile, const QString& database, uint32_t options, int pageSize,
                 bool verbose, const LineHandler& onLine);
    // The header page statistics (as gstat -h reports them), line by line.
    QStringList statisticsHeader(const QString& database);

    // Detaches from the service manager; a service still running goes on without a reader.
    void detach();
    bool isAttached() const { return m_handle != 0; }

private:
    void start(const std::string& spb);
    void readLines(const LineHandler& onLine);
    // One report query; the text it returned is appended to text. False once the report has ended.
    bool queryReport(QByteArray& text);
    // Waits (a few seconds at most) until the server says the service has ended.
    void waitUntilFinished();

    std::shared_ptr<Client> m_client;
    isc_svc_handle m_handle = 0;
    std::function<bool()> m_stopRequested;
    std::function<bool()> m_interrupt;
};

} // namespace fb
