#pragma once

#include <QByteArray>
#include <cstddef>

namespace qm::cli {

// Standard output with its failures kept: once a write fails (a full disk, a closed file), later writes
// are skipped and the reason is remembered, so that the command ends with a message and exit code 1
// instead of reporting success for output that was lost.
bool writeOut(const char* data, size_t size);
bool writeOut(const QByteArray& bytes);
// True while nothing written to standard output has been lost so far.
bool outputOk();
// Flushes standard output. False, after saying why on standard error, when anything written was lost.
bool finishOutput();

} // namespace qm::cli
