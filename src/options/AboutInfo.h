#pragma once

#include <QString>
#include <vector>

namespace qm::options {

// What the about box tells of the program and the libraries it runs with.
struct LibraryLicence {
    QString library;
    QString licence;
};

QString programVersion();
// The version the Firebird client library reports of itself (the default library, loaded when it is
// not yet), and the file it was loaded from; the reason instead when it cannot be loaded.
struct ClientLibraryInfo {
    bool loaded = false;
    QString version; // e.g. "LI-V3.0.11.33703 Firebird 3.0"
    QString file;    // the loaded file's path
    QString error;
};
ClientLibraryInfo clientLibraryInfo();
// The Qt version the program runs with.
QString qtVersion();
// The libraries the program uses, with their licences.
const std::vector<LibraryLicence>& libraryLicences();

} // namespace qm::options
