/*
 * Keeps one sticky failure code for standard output. Each write or flush that fails stores errno
 * in failure, or EIO when errno was not set, and from then on writeOut writes nothing.
 * finishOutput flushes at the end and reports the remembered reason once on standard error.
 */
#include "cli/Output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qm::cli {

namespace {

int failure = 0; // errno of the first failed write or flush; 0 while none failed

void fail() {
    if (failure == 0)
        failure = errno != 0 ? errno : EIO;
}

} // namespace

bool writeOut(const char* data, size_t size) {
    if (failure != 0)
        return false;
    // errno is cleared so that fail records the cause of this write and not a leftover from an
    // earlier call.
    errno = 0;
    if (size > 0 && std::fwrite(data, 1, size, stdout) != size)
        fail();
    return failure == 0;
}

bool writeOut(const QByteArray& bytes) {
    return writeOut(bytes.constData(), size_t(bytes.size()));
}

bool outputOk() {
    // ferror also catches failures of writes made straight through stdio, not through writeOut.
    if (failure == 0 && std::ferror(stdout))
        fail();
    return failure == 0;
}

bool finishOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        fail();
    if (failure == 0)
        return true;
    std::fprintf(stderr, "quillmarsh-cli: cannot write to standard output: %s\n", std::strerror(failure));
    return false;
}

} // namespace qm::cli
