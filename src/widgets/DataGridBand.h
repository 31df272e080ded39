#pragma once

#include <QHeaderView>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace qm::widgets {

// A row of widgets kept under (or above) the columns of a header: the filter row's editors and the
// footer's summaries. Each widget follows its column's position and width, also while scrolling.
class DataGridBand : public QWidget {
    Q_OBJECT
public:
    DataGridBand(QHeaderView* header, QWidget* parent = nullptr);

    // Takes ownership of the widgets, one per logical column.
    void setCells(const std::vector<QWidget*>& cells);
    const std::vector<QWidget*>& cells() const { return m_cells; }
    void relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QHeaderView> m_header;
    std::vector<QWidget*> m_cells;
};

} // namespace qm::widgets
