#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <functional>

namespace qm::services {

// Gathers report lines and hands them on in batches, at most once per interval: a window then shows a
// fast report (thousands of lines a second) without handling every line on its own.
class LineBatcher {
public:
    explicit LineBatcher(std::function<void(const QStringList&)> flush, int intervalMs = 100);
    ~LineBatcher();
    LineBatcher(const LineBatcher&) = delete;
    LineBatcher& operator=(const LineBatcher&) = delete;

    void add(const QString& line);
    // Hands on what is gathered (also done at destruction).
    void finish();

private:
    std::function<void(const QStringList&)> m_flush;
    int m_intervalMs;
    QStringList m_lines;
    QElapsedTimer m_sinceFlush;
};

} // namespace qm::services
