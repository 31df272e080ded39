#pragma once

#include "core/GridExport.h"

namespace qm::widgets {

// Writes the rows as a real .xlsx workbook: numbers stay numbers (decimals with their scale as the cell
// format), dates, times and timestamps stay date cells (with their time), text stays text. A number a
// spreadsheet cannot hold exactly (more than 15 digits) is written as its exact text instead.
bool exportXlsx(const core::GridExportSource& source, const QString& fileName, QString& error);

} // namespace qm::widgets
