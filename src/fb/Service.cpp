/*
 * Drives the server's service manager. It attaches with a user name and password, starts a backup,
 * restore or header-statistics action from a parameter buffer, and reads the service's report as
 * it arrives. Each action builds its buffer with addString and addInt, calls start, then
 * readLines. readLines polls queryReport, splits the text into lines for the handler, checks the
 * stop callbacks between queries, and after a normal end waits for the service to finish.
 * Stopping, or a request for input, detaches the handle; start then throws, because m_handle is 0.
 */
#include "fb/Service.h"

#include <QElapsedTimer>
#include <QThread>
#include <vector>

namespace fb {

namespace {

// Action parameters carry a two-byte little-endian length, unlike the one-byte length of the
// attach parameters.
void addString(std::string& spb, char tag, const QString& value) {
    const QByteArray bytes = value.toUtf8();
    spb.push_back(tag);
    spb.push_back(char(bytes.size() & 0xFF));
    spb.push_back(char((bytes.size() >> 8) & 0xFF));
    spb.append(bytes.constData(), size_t(bytes.size()));
}

// The value is written as four bytes, least significant first. For example, 0x01020304 gives 04 03
// 02 01.
void addInt(std::string& spb, char tag, uint32_t value) {
    spb.push_back(tag);
    for (int i = 0; i < 4; ++i)
        spb.push_back(char((value >> (8 * i)) & 0xFF));
}

// Reads length bytes as a little-endian unsigned number.
uint32_t readUInt(const char* p, int length) {
    uint32_t value = 0;
    for (int i = 0; i < length; ++i)
        value |= uint32_t(uint8_t(p[i])) << (8 * i);
    return value;
}

// How long the reader waits after asking the server to end a stopped service.
constexpr int StopWaitMs = 10000;

} // namespace

ServiceStopped::ServiceStopped() : Error(QStringLiteral("The service was stopped")) {}

Service::Service(const ServiceParams& params) : m_client(Client::load(params.clientLibrary)) {
    // With no server, "service_mgr" reaches the local service manager; otherwise the name is
    // "host:service_mgr".
    const QString name = params.server.isEmpty() ? QStringLiteral("service_mgr")
                                                 : params.server + QStringLiteral(":service_mgr");
    const QByteArray nameBytes = name.toUtf8();
    // Attachment parameters: version, then tag, one-byte length, value.
    std::string spb{char(isc_spb_version), char(isc_spb_current_version)};
    // Empty values are left out. Anything over 255 bytes cannot be expressed in the one-byte
    // length, so it throws.
    auto add = [&spb](char tag, const QString& value) {
        const QByteArray bytes = value.toUtf8();
        if (bytes.isEmpty())
            return;
        if (bytes.size() > 255)
            throw Error(QStringLiteral("A service parameter is longer than 255 bytes"));
        spb.push_back(tag);
        spb.push_back(char(bytes.size()));
        spb.append(bytes.constData(), size_t(bytes.size()));
    };
    add(char(isc_spb_user_name), params.user);
    add(char(isc_spb_password), params.password);
    ISC_STATUS_ARRAY status;
    m_client->api().isc_service_attach(status, ushort(nameBytes.size()), nameBytes.constData(), &m_handle,
                                       ushort(spb.size()), spb.data());
    m_client->check(status);
}

// Detaches only while still attached; the status of the detach is ignored here.
Service::~Service() {
    if (m_handle) {
        ISC_STATUS_ARRAY status;
        m_client->api().isc_service_detach(status, &m_handle);
    }
}

void Service::setStop(std::function<bool()> requested, std::function<bool()> interrupt) {
    m_stopRequested = std::move(requested);
    m_interrupt = std::move(interrupt);
}

void Service::detach() {
    if (!m_handle)
        return;
    ISC_STATUS_ARRAY status;
    m_client->api().isc_service_detach(status, &m_handle);
    // A zero handle marks the object as detached for the destructor, start and isAttached.
    m_handle = 0;
}

void Service::start(const std::string& spb) {
    if (!m_handle)
        throw Error(QStringLiteral("The service manager is not attached"));
    ISC_STATUS_ARRAY status;
    m_client->api().isc_service_start(status, &m_handle, nullptr, ushort(spb.size()), spb.data());
    m_client->check(status);
}

bool Service::queryReport(QByteArray& text) {
    // Whatever the report holds, waiting at most a second for it; and whether the service waits for
    // input, which it asks for when a backup file ends before the backup does.
    const char send[] = {char(isc_info_svc_timeout), 4, 0, 1, 0, 0, 0};
    const char request[] = {char(isc_info_svc_to_eof), char(isc_info_svc_stdin)};
    // The reply buffer is reused by each call on the same thread; its size fits the ushort that
    // the query call takes.
    thread_local std::vector<char> buffer(32000);
    ISC_STATUS_ARRAY status;
    m_client->api().isc_service_query(status, &m_handle, nullptr, sizeof send, send, sizeof request, request,
                                      ushort(buffer.size()), buffer.data());
    m_client->check(status);
    const char* p = buffer.data();
    const char* const end = p + buffer.size();
    bool more = false;
    uint32_t inputWanted = 0;
    qsizetype received = 0;
    // Each item is a tag, followed by a length and data for text items. Parsing stops at
    // isc_info_end or at the end of the buffer.
    while (p < end && *p != char(isc_info_end)) {
        const char item = *p++;
        if (item == char(isc_info_svc_to_eof) || item == char(isc_info_svc_line)) {
            if (p + 2 > end)
                break;
            const int length = int(readUInt(p, 2));
            p += 2;
            // Text is clipped to what the buffer holds, so a damaged length cannot read past its
            // end.
            const int available = int(std::min<qsizetype>(length, end - p));
            text.append(p, available);
            received += available;
            p += available;
        } else if (item == char(isc_info_svc_stdin)) {
            if (p + 4 > end)
                break;
            inputWanted = readUInt(p, 4);
            p += 4;
        } else if (item == char(isc_info_svc_timeout) || item == char(isc_info_data_not_ready) ||
                   item == char(isc_info_truncated)) {
            more = true;
        } else {
            // An item this loop does not know has no known length, so nothing after it can be
            // parsed.
            break;
        }
    }
    if (inputWanted > 0) {
        // Nobody can answer: the service would wait for ever.
        detach();
        throw Error(
            QStringLiteral("The service stopped to ask for input that cannot be given (the backup file "
                           "ends before the backup does: it is incomplete or damaged)"));
    }
    // False only when a query returned no text and no marker that more follows, which ends the
    // report.
    return received > 0 || more;
}

void Service::readLines(const LineHandler& onLine) {
    QByteArray pending;
    // Hands over every complete line of pending (all of it when final).
    auto deliver = [&pending, &onLine](bool final) {
        qsizetype from = 0;
        for (qsizetype at = pending.indexOf('\n'); at >= 0; at = pending.indexOf('\n', from)) {
            QByteArray line = pending.mid(from, at - from);
            if (line.endsWith('\r'))
                line.chop(1);
            if (onLine)
                onLine(QString::fromUtf8(line));
            from = at + 1;
        }
        pending.remove(0, from);
        if (final && !pending.isEmpty()) {
            if (onLine)
                onLine(QString::fromUtf8(pending));
            pending.clear();
        }
    };
    try {
        for (;;) {
            // queryReport waits at most a second, so this check runs at least once a second and
            // after each piece of the report.
            if (m_stopRequested && m_stopRequested()) {
                if (m_interrupt && m_interrupt()) {
                    // The server ends the work and cleans up after it; what it reports meanwhile is shown.
                    QElapsedTimer waited;
                    waited.start();
                    try {
                        // Draining stops after StopWaitMs, or as soon as a query says the report
                        // has ended.
                        while (waited.elapsed() < StopWaitMs && queryReport(pending))
                            deliver(false);
                    } catch (const Error&) {
                        // The work ended with the error the interruption caused.
                    }
                }
                // The partial last line is flushed before the handle goes, so nothing already
                // received is lost.
                deliver(true);
                detach();
                throw ServiceStopped();
            }
            const bool more = queryReport(pending);
            deliver(false);
            if (!more)
                break;
        }
    } catch (const ServiceStopped&) {
        throw;
    } catch (const Error&) {
        // Text received before the error still reaches the handler before the error propagates.
        deliver(true);
        throw;
    }
    deliver(true);
    // Only a report that ended normally waits for the service to finish.
    waitUntilFinished();
}

void Service::waitUntilFinished() {
    // The report ends a moment before the service's own thread does; an embedded engine that shuts
    // down meanwhile (the program ending) pulls the code from under that thread.
    const char request[] = {char(isc_info_svc_running)};
    char buffer[16];
    QElapsedTimer waited;
    waited.start();
    // Polls every 10 ms for at most StopWaitMs. It returns early on an error status, or when the
    // reply is not the running item or that item's four-byte value is 0.
    while (waited.elapsed() < StopWaitMs) {
        ISC_STATUS_ARRAY status;
        m_client->api().isc_service_query(status, &m_handle, nullptr, 0, nullptr, sizeof request, request,
                                          sizeof buffer, buffer);
        if (status[0] == 1 && status[1] != 0)
            return;
        if (buffer[0] != char(isc_info_svc_running) || readUInt(buffer + 1, 4) == 0)
            return;
        QThread::msleep(10);
    }
}

void Service::backup(const QString& database, const QString& backupFile, uint32_t options, bool verbose,
                     const LineHandler& onLine) {
    // The action tag comes first, then its parameters. verbose is a bare tag with no value.
    std::string spb{char(isc_action_svc_backup)};
    addString(spb, char(isc_spb_dbname), database);
    addString(spb, char(isc_spb_bkp_file), backupFile);
    addInt(spb, char(isc_spb_options), options);
    if (verbose)
        spb.push_back(char(isc_spb_verbose));
    start(spb);
    readLines(onLine);
}

void Service::restore(const QString& backupFile, const QString& database, uint32_t options, int pageSize,
                      bool verbose, const LineHandler& onLine) {
    std::string spb{char(isc_action_svc_restore)};
    addString(spb, char(isc_spb_bkp_file), backupFile);
    addString(spb, char(isc_spb_dbname), database);
    addInt(spb, char(isc_spb_options), options);
    // A page size of 0 or less is left out of the buffer.
    if (pageSize > 0)
        addInt(spb, char(isc_spb_res_page_size), uint32_t(pageSize));
    if (verbose)
        spb.push_back(char(isc_spb_verbose));
    start(spb);
    readLines(onLine);
}

QStringList Service::statisticsHeader(const QString& database) {
    std::string spb{char(isc_action_svc_db_stats)};
    addString(spb, char(isc_spb_dbname), database);
    // The options ask only for the header page statistics.
    addInt(spb, char(isc_spb_options), isc_spb_sts_hdr_pages);
    start(spb);
    QStringList lines;
    readLines([&lines](const QString& line) { lines << line; });
    return lines;
}

} // namespace fb
