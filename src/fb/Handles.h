#pragma once

#include "fb/Attachment.h"
#include "fb/Client.h"

#include <atomic>

namespace fb::detail {

// The raw handles, shared by every object that uses them; each closes its handle when the last user goes.
struct DbHandle {
    std::shared_ptr<Client> client;
    ConnectParams params;
    std::atomic<isc_db_handle> handle{0};

    ~DbHandle();
    const Api& api() const { return client->api(); }
};

struct TrHandle {
    std::shared_ptr<DbHandle> db;
    isc_tr_handle handle = 0;

    ~TrHandle();
};

// Throws fb::Error when the client library lacks an attachment (detached, or never attached).
void requireAttached(const DbHandle* db);

} // namespace fb::detail
