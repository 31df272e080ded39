#pragma once

#include <QString>

namespace qm::monitor {

// How the monitoring window refreshes, kept in the program's "Config.ini" (section MONITORAMENTO).
struct MonitorSettings {
    static constexpr int MinimumSeconds = 1;
    static constexpr int MaximumSeconds = 3600;

    int intervalSeconds = 5;  // INTERVALO, clamped to 1..3600
    bool autoRefresh = false; // AUTOMATICO=1

    static MonitorSettings load(const QString& configPath);
    // False when the file cannot be written.
    bool save(const QString& configPath) const;
};

} // namespace qm::monitor
