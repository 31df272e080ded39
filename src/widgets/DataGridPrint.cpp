/*
 * Prints the grid on A4 pages. printDataGrid sizes the columns from the captions and up to the
 * first 500 lines, shrinks them to fit the body width and splits the lines into pages with equal
 * row counts. Each page gets the caption, the page number, the column captions and that page's
 * lines. previewDataGrid sets up a high-resolution printer with the same layout, and the preview
 * dialog calls printDataGrid whenever it repaints.
 */
#include "widgets/DataGridPrint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace qm::widgets {

namespace {

constexpr double MarginMm = 12.7;
constexpr double HeaderMm = 6.35;

} // namespace

QPageLayout dataGridPageLayout() {
    // The printable area reaches out to the header and footer; the body keeps the full margin.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(MarginMm, HeaderMm, MarginMm, HeaderMm), QPageLayout::Millimeter);
}

void printDataGrid(QPrinter* printer, const DataGridPrintout& printout) {
    QPainter painter(printer);
    // Returns without painting when the painter cannot start on the printer.
    if (!painter.isActive())
        return;
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const double mm = printer->resolution() / 25.4;
    // Example: at 600 dpi one millimetre is about 23.6 pixels, so the band is 6.35 mm, about 150
    // pixels.
    const double band = (MarginMm - HeaderMm) * mm; // between the header line and the body
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8);
    painter.setFont(font);
    const QFontMetricsF fm(font, printer);
    const double rowHeight = fm.height() * 1.3;
    const QRectF body(0, band, page.width(), page.height() - 2 * band);

    // Column widths from the captions and the first lines, scaled to the page width.
    const int columns = int(printout.headers.size());
    std::vector<double> widths(size_t(columns), 0);
    for (int c = 0; c < columns; ++c)
        widths[size_t(c)] = fm.horizontalAdvance(printout.headers[c]) + 8;
    for (size_t i = 0; i < printout.lines.size() && i < 500; ++i)
        for (int c = 0; c < columns && c < printout.lines[i].cells.size(); ++c)
            widths[size_t(c)] =
                std::max(widths[size_t(c)], fm.horizontalAdvance(printout.lines[i].cells[c]) + 8);
    double total = 0;
    for (double w : widths)
        total += w;
    // Columns only ever shrink: a 1200-pixel total on a 1000-pixel body scales every column by
    // 1000/1200, about 0.83. Narrower tables keep their natural widths.
    const double scale = total > body.width() ? body.width() / total : 1.0;
    for (double& w : widths)
        w *= scale;

    // One row of the body is kept for the column captions. Each page holds at least one line, even
    // when the body is shorter than two rows.
    const int perPage = std::max(1, int((body.height() - rowHeight) / rowHeight));
    // Ceiling division that never goes below one page, so an empty printout still prints its
    // captions. Example: 101 lines at 50 per page give 3 pages.
    const int pages = std::max(1, int((printout.lines.size() + size_t(perPage) - 1) / size_t(perPage)));
    QFont bold = font;
    bold.setBold(true);
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            printer->newPage();
        painter.setFont(bold);
        painter.drawText(QRectF(0, 0, page.width(), band), Qt::AlignHCenter | Qt::AlignTop, printout.caption);
        painter.setFont(font);
        painter.drawText(QRectF(0, page.height() - band, page.width(), band),
                         Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("%1 / %2").arg(p + 1).arg(pages));
        double y = body.top();
        double x = 0;
        painter.setFont(bold);
        for (int c = 0; c < columns; ++c) {
            painter.drawText(QRectF(x + 2, y, widths[size_t(c)] - 4, rowHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, printout.headers[c]);
            x += widths[size_t(c)];
        }
        painter.drawLine(QPointF(0, y + rowHeight), QPointF(x, y + rowHeight));
        painter.setFont(font);
        y += rowHeight;
        const size_t first = size_t(p) * size_t(perPage);
        for (size_t i = first; i < printout.lines.size() && i < first + size_t(perPage);
             ++i, y += rowHeight) {
            const auto& line = printout.lines[i];
            // A group line is one bold text across the body, indented 4 mm per level, and its
            // cells are skipped.
            if (line.groupLevel >= 0) {
                painter.setFont(bold);
                painter.drawText(QRectF(2 + line.groupLevel * 4 * mm, y, body.width(), rowHeight),
                                 Qt::AlignLeft | Qt::AlignVCenter, line.text);
                painter.setFont(font);
                continue;
            }
            x = 0;
            for (int c = 0; c < columns && c < line.cells.size(); ++c) {
                // Columns missing from a shorter rightAligned list are left-aligned. Text longer
                // than its column is cut with an ellipsis.
                const bool right = size_t(c) < line.rightAligned.size() && line.rightAligned[size_t(c)];
                painter.drawText(QRectF(x + 2, y, widths[size_t(c)] - 4, rowHeight),
                                 (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                                 fm.elidedText(line.cells[c], Qt::ElideRight, widths[size_t(c)] - 4));
                x += widths[size_t(c)];
            }
        }
    }
}

void previewDataGrid(QWidget* parent, const DataGridPrintout& printout) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(dataGridPageLayout());
    printer.setDocName(printout.caption);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(printout.caption);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&printout](QPrinter* p) { printDataGrid(p, printout); });
    dialog.exec();
}

} // namespace qm::widgets
