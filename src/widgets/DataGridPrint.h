#pragma once

#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <vector>

class QPrinter;
class QWidget;

namespace qm::widgets {

// What the grid prints: the column captions and the lines shown, a group line being one text.
struct DataGridPrintout {
    struct Line {
        int groupLevel = -1; // >= 0: a group line holding text
        QString text;
        QStringList cells;
        std::vector<bool> rightAligned;
    };
    QString caption;
    QStringList headers;
    std::vector<Line> lines;
};

// A4, margins 12.7 mm, header and footer 6.35 mm from the edge.
QPageLayout dataGridPageLayout();
// Paints the printout on the printer's pages: the caption in the page header, the page number in the
// footer, the column captions on top of every page.
void printDataGrid(QPrinter* printer, const DataGridPrintout& printout);
// The print preview of the printout.
void previewDataGrid(QWidget* parent, const DataGridPrintout& printout);

} // namespace qm::widgets
