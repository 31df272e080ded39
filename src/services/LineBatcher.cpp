/*
 * Buffers report lines and hands them to the flush callback when a line arrives at least the
 * interval after the last flush; whatever is left goes on finish or at destruction.
 */
#include "services/LineBatcher.h"

namespace qm::services {

LineBatcher::LineBatcher(std::function<void(const QStringList&)> flush, int intervalMs)
    : m_flush(std::move(flush)), m_intervalMs(intervalMs) {
    m_sinceFlush.start();
}

LineBatcher::~LineBatcher() {
    finish();
}

void LineBatcher::add(const QString& line) {
    m_lines << line;
    if (m_sinceFlush.elapsed() >= m_intervalMs)
        finish();
}

void LineBatcher::finish() {
    if (!m_lines.isEmpty() && m_flush)
        m_flush(m_lines);
    m_lines.clear();
    m_sinceFlush.restart();
}

} // namespace qm::services
