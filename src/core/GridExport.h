#pragma once

#include "core/GridDataset.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qm::core {

// The rows a grid export writes: every row the grid holds, in the order shown, groups flattened.
struct GridExportSource {
    const GridDataset* dataset = nullptr;
    std::vector<int> rows; // dataset rows, in order
    QString caption;       // title of the HTML page

    int rowCount() const { return int(rows.size()); }
    int columnCount() const { return dataset ? dataset->columnCount() : 0; }
    QString header(int column) const { return dataset->columns()[size_t(column)].alias; }
    GridColumnKind kind(int column) const { return dataset->columnKind(column); }
    fb::Value value(int row, int column) const { return dataset->value(rows[size_t(row)], column); }
};

// Each writer returns false and fills error when the file cannot be written. Values keep all they hold:
// decimals their scale, timestamps their time (see exportText).
// Text: a header line, then one line per row; every value between double quotes (inner quotes doubled),
// separated by ",".
bool exportCsv(const GridExportSource& source, const QString& fileName, QString& error);
bool exportXml(const GridExportSource& source, const QString& fileName, QString& error);
bool exportHtml(const GridExportSource& source, const QString& fileName, QString& error);

// The text form of the same, for callers that write elsewhere.
QByteArray csvText(const GridExportSource& source);
QByteArray xmlText(const GridExportSource& source);
QByteArray htmlText(const GridExportSource& source);

} // namespace qm::core
