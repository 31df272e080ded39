/*
 * Gathers what the About information shows: the program version fixed at build time, the database
 * client library's version and file, the Qt version in use and a fixed list of library licences.
 * clientLibraryInfo loads the client through fb::Client, then opens the same library again with
 * dlopen to look up isc_get_client_version. Any failure is recorded in info.error and leaves
 * loaded false.
 */
#include "options/AboutInfo.h"

#include "fb/Client.h"
#include "fb/Error.h"

#include <dlfcn.h>

namespace qm::options {

QString programVersion() {
    return QStringLiteral(QUILLMARSH_VERSION);
}

ClientLibraryInfo clientLibraryInfo() {
    ClientLibraryInfo info;
    std::shared_ptr<fb::Client> client;
    try {
        // On a load failure only the message is returned, and loaded stays false.
        client = fb::Client::load();
    } catch (const fb::Error& e) {
        info.error = e.message();
        return info;
    }
    // The library is loaded already: this only finds it again.
    void* handle = dlopen(client->fileName().toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) {
        info.error = QString::fromLocal8Bit(dlerror());
        return info;
    }
    using GetVersion = void (*)(char*);
    auto getVersion = reinterpret_cast<GetVersion>(dlsym(handle, "isc_get_client_version"));
    // A missing symbol leaves the version empty, but the library still counts as loaded.
    if (getVersion) {
        // The buffer is zero-filled so the text stays terminated even if the call writes nothing.
        char buffer[256] = {};
        getVersion(buffer);
        info.version = QString::fromLatin1(buffer);
        Dl_info where{};
        // dladdr names the file that actually holds the function, which can differ from the name
        // the client was loaded by.
        if (dladdr(reinterpret_cast<void*>(getVersion), &where) && where.dli_fname)
            info.file = QString::fromLocal8Bit(where.dli_fname);
    }
    dlclose(handle);
    info.loaded = true;
    // Without that file, the loader's name is used.
    if (info.file.isEmpty())
        info.file = client->fileName();
    return info;
}

QString qtVersion() {
    // qVersion reports the Qt library in use at run time, not the version the program was built
    // against.
    return QString::fromLatin1(qVersion());
}

const std::vector<LibraryLicence>& libraryLicences() {
    // The list is built once, on first use.
    static const std::vector<LibraryLicence> list = {
        {QStringLiteral("Qt 6"), QStringLiteral("GNU LGPL 3.0")},
        {QStringLiteral("QScintilla"), QStringLiteral("GNU GPL 3.0")},
        {QStringLiteral("Firebird client library (libfbclient)"),
         QStringLiteral("Initial Developer's Public License 1.0 / InterBase Public License 1.0")},
        {QStringLiteral("OpenSSL (libcrypto)"), QStringLiteral("Apache License 2.0")},
        {QStringLiteral("libxlsxwriter"), QStringLiteral("BSD 2-Clause (FreeBSD) License")},
    };
    return list;
}

} // namespace qm::options
