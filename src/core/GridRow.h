#pragma once

#include "fb/Value.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qm::core {

// One row of the grid kept compact: its values encoded one after the other in a single block (a kind
// byte, then the value's bytes; text as UTF-8). A million rows take about what their data takes,
// instead of a value object and a string object per cell.
class GridRow {
public:
    GridRow() = default;
    explicit GridRow(const std::vector<fb::Value>& values);
    GridRow(GridRow&&) noexcept = default;
    GridRow& operator=(GridRow&&) noexcept = default;
    GridRow(const GridRow&) = delete;
    GridRow& operator=(const GridRow&) = delete;

    std::vector<fb::Value> values() const;
    // The value of one column (the row is read up to it).
    fb::Value value(int column) const;
    bool isNull(int column) const;
    int columnCount() const;

private:
    const char* skipTo(int column) const;

    std::unique_ptr<char[]> m_data;
    uint32_t m_size = 0;
};

} // namespace qm::core
