#pragma once

#include "fb/Statement.h"

#include <QString>

namespace qm::objects {

// A column of the current row of a system-table query: a whole number (0 for NULL), a text (trimmed,
// empty for NULL).
inline int columnNumber(const fb::Statement& st, int column) {
    return st.isNull(column) ? 0 : int(st.value(column).as<int64_t>());
}

inline QString columnText(const fb::Statement& st, int column) {
    return st.isNull(column) ? QString() : st.value(column).toString().trimmed();
}

} // namespace qm::objects
