#pragma once

#include "fb/Column.h"
#include "fb/Value.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace qm::core {

// The kinds of value a grid column holds, as the grid tools tell them apart.
enum class GridColumnKind { Integer, Decimal, Float, Date, Time, Timestamp, Boolean, Text, Blob, Other };

GridColumnKind gridColumnKind(const fb::Column& column);
// Integer, decimal and floating columns: the ones that get footer summaries.
bool isNumericKind(GridColumnKind kind);
// Floating and decimal columns: the ones the chart draws as series.
bool isChartKind(GridColumnKind kind);

// Orders two values of one column: NULL first, numbers by value (decimals exactly), text by locale.
int compareValues(const fb::Value& a, const fb::Value& b);

// Display formats of the grid: date-time "dd/mm/yyyy hh:mm AMPM", date "dd/mm/yyyy", numbers "#,##0.00".
QString displayText(const fb::Value& value, const QLocale& locale = QLocale());

// An exact decimal written with digit grouping and between minDecimals and maxDecimals fraction digits
// (rounded half away from zero in decimal arithmetic, never through a double).
QString formatDecimal(const fb::Decimal& value, int minDecimals, int maxDecimals, const QLocale& locale);
// "#,##0.00" of a number of any kind.
QString formatNumber(const fb::Value& value, const QLocale& locale);

// The lossless text of a value for files: decimals with their scale, timestamps with their fraction of
// a second, dates as YYYY-MM-DD; NULL is empty.
QString exportText(const fb::Value& value);

// Turns what an editor gives back into a value of the column's kind; false when it is not one.
bool valueFromEditor(const QVariant& input, const fb::Column& column, fb::Value& out);

} // namespace qm::core
