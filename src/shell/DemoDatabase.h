#pragma once

#include <QString>

namespace qm::shell {

// A first look for a newcomer: when the program home has no registered-databases file at all, a small
// sample database is made on the embedded engine (one object of every kind) and registered, so the
// explorer shows something to connect with a double-click.
namespace demo {

inline const QString ConnectionName = QStringLiteral("Demonstração");

// Creates <home>/demo/demo.fdb (unless it exists) and registers it when "databases.qmrx" does not
// exist. Returns an error text, empty on success or when nothing had to be done.
QString ensureDemoDatabase(const QString& homeDir, const QString& databasesPath);

} // namespace demo
} // namespace qm::shell
