#include "fb/Service.h"

#include "fb/Error.h"

namespace fb {

namespace {

void addString(std::string& spb, char tag, const QString& value) {
    const QByteArray bytes = value.toUtf8();
    spb.push_back(tag);
    spb.push_back(char(bytes.size() & 0xFF));
    spb.push_back(char((bytes.size() >> 8) & 0xFF));
    spb.append(bytes.constData(), size_t(bytes.size()));
}

void addInt(std::string& spb, char tag, uint32_t value) {
    spb.push_back(tag);
    for (int i = 0; i < 4; ++i)
        spb.push_back(char((value >> (8 * i)) & 0xFF));
}

} // namespace

Service::Service(const ServiceParams& params) : m_client(Client::load(params.clientLibrary)) {
    const QString name = params.server.isEmpty() ? QStringLiteral("service_mgr")
                                                 : params.server + QStringLiteral(":service_mgr");
    const QByteArray nameBytes = name.toUtf8();
    // Attachment parameters: version, then tag, one-byte length, value.
    std::string spb{char(isc_spb_version), char(isc_spb_current_version)};
    auto add = [&spb](char tag, const QString& value) {
        const QByteArray bytes = value.toUtf8();
        if (bytes.isEmpty())
            return;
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

Service::~Service() {
    if (m_handle) {
        ISC_STATUS_ARRAY status;
        m_client->api().isc_service_detach(status, &m_handle);
    }
}

void Service::start(const std::string& spb) {
    ISC_STATUS_ARRAY status;
    m_client->api().isc_service_start(status, &m_handle, nullptr, ushort(spb.size()), spb.data());
    m_client->check(status);
}

void Service::readLines(const LineHandler& onLine) {
    const char request[] = {char(isc_info_svc_line)};
    char buffer[4096];
    for (;;) {
        ISC_STATUS_ARRAY status;
        m_client->api().isc_service_query(status, &m_handle, nullptr, 0, nullptr, sizeof request, request,
                                          sizeof buffer, buffer);
        m_client->check(status);
        if (buffer[0] != char(isc_info_svc_line))
            return;
        const int length = uint8_t(buffer[1]) | (uint8_t(buffer[2]) << 8);
        if (length == 0)
            return; // the report has ended
        if (onLine)
            onLine(QString::fromUtf8(buffer + 3, std::min(length, int(sizeof buffer) - 3)));
    }
}

void Service::backup(const QString& database, const QString& backupFile, uint32_t options, bool verbose,
                     const LineHandler& onLine) {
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
    addInt(spb, char(isc_spb_options), isc_spb_sts_hdr_pages);
    start(spb);
    QStringList lines;
    readLines([&lines](const QString& line) { lines << line; });
    return lines;
}

} // namespace fb
