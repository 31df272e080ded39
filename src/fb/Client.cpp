/*
 * Loads Firebird client libraries by file name with dlopen and resolves each entry point in
 * QM_FB_ENTRY_POINTS into an Api table. A mutex-guarded registry of weak pointers hands out one
 * Client per file name while any holder keeps it alive. Each distinct fb_shutdown entry is
 * recorded, and shutdownAll, registered with atexit at the first successful load, calls them all.
 * check turns an error status vector into fb::Error.
 */
#include "fb/Client.h"

#include "fb/Error.h"

#include <QMutex>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <vector>

namespace fb {

namespace {

// Guards both the registry and the shutdown list.
QMutex registryMutex;
// Holds weak pointers, so a name whose Client has expired loads afresh.
std::map<QString, std::weak_ptr<Client>>& registry() {
    static std::map<QString, std::weak_ptr<Client>> loaded;
    return loaded;
}

// The shutdown entry of every library ever loaded: libraries stay mapped, so these stay valid.
std::vector<decltype(&::fb_shutdown)>& shutdowns() {
    static std::vector<decltype(&::fb_shutdown)> entries;
    return entries;
}

} // namespace

std::shared_ptr<Client> Client::load(const QString& requested) {
    // Trimming only decides emptiness; a non-blank name is used as given, surrounding spaces
    // included.
    const QString fileName = requested.trimmed().isEmpty() ? QString::fromLatin1(DefaultLibrary) : requested;
    QMutexLocker lock(&registryMutex);
    // operator[] inserts an empty weak pointer for a new name, and lock() on it yields null.
    if (auto existing = registry()[fileName].lock())
        return existing;

    // The library is never unmapped: its engine keeps threads and exit handlers of its own.
    void* handle = ::dlopen(fileName.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* why = ::dlerror();
        throw Error(QStringLiteral("Cannot load the Firebird client library \"%1\": %2")
                        .arg(fileName, QString::fromLocal8Bit(why ? why : "unknown error")));
    }
    Api api;
    // Every missing name is collected, so the error lists all of them at once.
    QStringList missing;
#define QM_FB_RESOLVE(name)                                                                                  \
    api.name = reinterpret_cast<decltype(api.name)>(::dlsym(handle, #name));                                 \
    if (!api.name)                                                                                           \
        missing << QStringLiteral(#name);
    QM_FB_ENTRY_POINTS(QM_FB_RESOLVE)
#undef QM_FB_RESOLVE
    if (!missing.isEmpty()) {
        ::dlclose(handle);
        throw Error(QStringLiteral("The Firebird client library \"%1\" lacks the entry points: %2")
                        .arg(fileName, missing.join(QStringLiteral(", "))));
    }
    // Built with new because the constructor is private.
    std::shared_ptr<Client> client(new Client(fileName, handle, api));
    registry()[fileName] = client;
    // The list only grows and is empty only before the first successful load, so atexit is
    // registered once.
    if (shutdowns().empty())
        std::atexit(&Client::shutdownAll);
    // An entry already recorded is not added again, so each is called once at exit.
    if (std::find(shutdowns().begin(), shutdowns().end(), api.fb_shutdown) == shutdowns().end())
        shutdowns().push_back(api.fb_shutdown);
    return client;
}

Client::Client(QString fileName, void* handle, const Api& api)
    : m_fileName(std::move(fileName)), m_handle(handle), m_api(api) {}

Client::~Client() {
    ::dlclose(m_handle);
}

// Copies the list under the lock, then calls the entries without holding it.
void Client::shutdownAll() {
    std::vector<decltype(&::fb_shutdown)> entries;
    {
        QMutexLocker lock(&registryMutex);
        entries = shutdowns();
    }
    for (auto shutdown : entries)
        shutdown(0, fb_shutrsn_exit_called);
}

// Only a vector that starts with 1 and has a nonzero second element throws; anything else passes.
void Client::check(const ISC_STATUS* status) const {
    if (status[0] == 1 && status[1] != 0)
        throw Error::fromStatus(*this, status);
}

} // namespace fb
