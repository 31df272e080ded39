#pragma once

#include "core/GridSettings.h"

namespace qm::core {

// The settings and messages every data grid of the program reads: "Config.ini" of the program home and
// the messages file of the current language.
const GridEnvironment& programGridEnvironment();

} // namespace qm::core
