#pragma once

#include <ibase.h>

#include <QString>
#include <memory>

namespace fb {

// Every entry point of the client library that Quillmarsh calls, resolved once per loaded library.
#define QM_FB_ENTRY_POINTS(X)                                                                                \
    X(isc_attach_database)                                                                                   \
    X(isc_create_database)                                                                                   \
    X(isc_detach_database)                                                                                   \
    X(isc_drop_database)                                                                                     \
    X(isc_database_info)                                                                                     \
    X(isc_start_transaction)                                                                                 \
    X(isc_commit_transaction)                                                                                \
    X(isc_commit_retaining)                                                                                  \
    X(isc_rollback_transaction)                                                                              \
    X(isc_rollback_retaining)                                                                                \
    X(isc_dsql_allocate_statement)                                                                           \
    X(isc_dsql_prepare)                                                                                      \
    X(isc_dsql_describe)                                                                                     \
    X(isc_dsql_describe_bind)                                                                                \
    X(isc_dsql_execute)                                                                                      \
    X(isc_dsql_execute2)                                                                                     \
    X(isc_dsql_execute_immediate)                                                                            \
    X(isc_dsql_fetch)                                                                                        \
    X(isc_dsql_free_statement)                                                                               \
    X(isc_dsql_sql_info)                                                                                     \
    X(isc_open_blob2)                                                                                        \
    X(isc_create_blob2)                                                                                      \
    X(isc_get_segment)                                                                                       \
    X(isc_put_segment)                                                                                       \
    X(isc_close_blob)                                                                                        \
    X(isc_cancel_blob)                                                                                       \
    X(isc_array_lookup_bounds)                                                                               \
    X(isc_array_get_slice)                                                                                   \
    X(isc_service_attach)                                                                                    \
    X(isc_service_detach)                                                                                    \
    X(isc_service_start)                                                                                     \
    X(isc_service_query)                                                                                     \
    X(isc_sqlcode)                                                                                           \
    X(fb_interpret)                                                                                          \
    X(fb_sqlstate)                                                                                           \
    X(fb_cancel_operation)                                                                                   \
    X(fb_shutdown)

struct Api {
#define QM_FB_DECLARE(name) decltype(&::name) name = nullptr;
    QM_FB_ENTRY_POINTS(QM_FB_DECLARE)
#undef QM_FB_DECLARE
};

// A loaded Firebird client library. One instance exists per distinct file name; every attachment,
// transaction, statement and service keeps the instance it was made with alive.
class Client {
public:
    static constexpr const char* DefaultLibrary = "libfbclient.so.2";

    // Loads (or returns the already loaded) library of that file name; an empty name means the
    // default. Throws fb::Error naming the file when it cannot be loaded or lacks an entry point.
    static std::shared_ptr<Client> load(const QString& fileName = {});

    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    const Api& api() const { return m_api; }
    const QString& fileName() const { return m_fileName; }

    // Throws fb::Error built from the status vector when it holds an error.
    void check(const ISC_STATUS* status) const;

    // Closes every attachment and stops the engine's threads in every loaded library. Runs by itself
    // when the process exits, before anything else that exit does (leak checks included).
    static void shutdownAll();

private:
    Client(QString fileName, void* handle, const Api& api);

    QString m_fileName;
    void* m_handle;
    Api m_api;
};

} // namespace fb
