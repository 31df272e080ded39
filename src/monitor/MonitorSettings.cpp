/*
 * Loads and stores the monitor window's refresh interval and auto-refresh flag in an INI file.
 * Both directions clamp the interval to the same range.
 */
#include "monitor/MonitorSettings.h"

#include "core/IniFile.h"

#include <algorithm>

namespace qm::monitor {

namespace {
const QString Section = QStringLiteral("MONITORAMENTO");
const QString IntervalKey = QStringLiteral("INTERVALO");
const QString AutoKey = QStringLiteral("AUTOMATICO");
} // namespace

MonitorSettings MonitorSettings::load(const QString& configPath) {
    const core::IniFile ini(configPath);
    MonitorSettings s;
    bool ok = false;
    // A missing or non-numeric INTERVALO leaves ok false and keeps the default of 5 seconds. A
    // number out of range is clamped, so 0 becomes 1 and 7200 becomes 3600.
    const int seconds = ini.value(Section, IntervalKey).toInt(&ok);
    if (ok)
        s.intervalSeconds = std::clamp(seconds, MinimumSeconds, MaximumSeconds);
    // Only the exact text "1" turns auto-refresh on. Anything else, including a missing key,
    // leaves it off.
    s.autoRefresh = ini.value(Section, AutoKey) == QLatin1String("1");
    return s;
}

bool MonitorSettings::save(const QString& configPath) const {
    core::IniFile ini(configPath);
    // The value is clamped again on the way out, so an out-of-range field never reaches the file.
    ini.setValue(Section, IntervalKey,
                 QString::number(std::clamp(intervalSeconds, MinimumSeconds, MaximumSeconds)));
    ini.setValue(Section, AutoKey, autoRefresh ? QStringLiteral("1") : QStringLiteral("0"));
    return ini.save();
}

} // namespace qm::monitor
