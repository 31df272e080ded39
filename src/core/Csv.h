#pragma once

#include <string>
#include <string_view>

namespace qm::core {

// Appends one CSV field as RFC 4180 writes it: quoted (inner quotes doubled) when it holds a comma, a
// quote or a line break, as it is otherwise.
void appendCsvField(std::string& out, std::string_view field);

} // namespace qm::core
