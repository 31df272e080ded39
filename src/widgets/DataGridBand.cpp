/*
 * Keeps a row of cell widgets lined up under a header's columns. The constructor ties relayout to
 * the header's resize, move and geometry signals, and to the view's horizontal scroll bar when the
 * header sits in an item view. setCells replaces the widgets, and relayout puts cell i over
 * logical section i, shifted from the header viewport into this band.
 */
#include "widgets/DataGridBand.h"

#include <QAbstractItemView>
#include <QScrollBar>

namespace qm::widgets {

DataGridBand::DataGridBand(QHeaderView* header, QWidget* parent) : QWidget(parent), m_header(header) {
    connect(header, &QHeaderView::sectionResized, this, &DataGridBand::relayout);
    connect(header, &QHeaderView::sectionMoved, this, &DataGridBand::relayout);
    connect(header, &QHeaderView::geometriesChanged, this, &DataGridBand::relayout);
    if (auto* view = qobject_cast<QAbstractItemView*>(header->parentWidget()))
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &DataGridBand::relayout);
}

// The old cells are deleted before the new list is stored. The band takes the tallest size hint as
// its height, or 0 for an empty list, so that an empty band collapses.
void DataGridBand::setCells(const std::vector<QWidget*>& cells) {
    for (QWidget* w : m_cells)
        delete w;
    m_cells = cells;
    int height = 0;
    for (QWidget* w : m_cells) {
        w->setParent(this);
        w->show();
        height = std::max(height, w->sizeHint().height());
    }
    setFixedHeight(m_cells.empty() ? 0 : height);
    relayout();
}

void DataGridBand::relayout() {
    if (!m_header)
        return;
    // Section positions are in the header's viewport: bring them into this band.
    const int offset =
        m_header->viewport()->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    for (size_t i = 0; i < m_cells.size(); ++i) {
        QWidget* w = m_cells[i];
        const int logical = int(i);
        // Cells beyond the header's section count, or under a hidden section, are hidden rather
        // than placed.
        if (logical >= m_header->count() || m_header->isSectionHidden(logical)) {
            w->hide();
            continue;
        }
        const int x = m_header->sectionViewportPosition(logical) + offset;
        w->setGeometry(x, 0, m_header->sectionSize(logical), height());
        w->show();
    }
}

void DataGridBand::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

} // namespace qm::widgets
