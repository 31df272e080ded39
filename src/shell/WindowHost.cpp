/*
 * Keeps the program's single host in a file-level pointer that the static calls go through. The
 * base registration calls refuse or do nothing, and open passes the request to the registry.
 */
#include "shell/WindowHost.h"

#include "shell/WindowRegistry.h"

namespace qm::shell {

namespace {

WindowHost* g_host = nullptr;

} // namespace

WindowHost::WindowHost(QObject* parent) : QObject(parent) {
    // The most recently constructed host becomes the one instance() returns.
    g_host = this;
}

WindowHost::~WindowHost() {
    // Clear the pointer only while it is still this host, so that a later host stays reachable.
    if (g_host == this)
        g_host = nullptr;
}

WindowHost* WindowHost::instance() {
    return g_host;
}

bool WindowHost::updateRegistration(const core::TItemKind&, QString* reason) {
    if (reason)
        *reason = QStringLiteral("Não há bases de dados registradas.");
    return false;
}

void WindowHost::registerDatabase(const QString&, const QString&) {}

bool WindowHost::open(const QString& command, OpenRequest request) {
    return WindowRegistry::open(*this, command, request);
}

void WindowHost::notifyCategoryChanged(const QString& kind, int32_t databaseId) {
    // With no host, for example in some tests, the notification is dropped.
    if (g_host)
        emit g_host->categoryChanged(kind, databaseId);
}

} // namespace qm::shell
