#pragma once

#include "core/GridSummaries.h"

#include <QWidget>

class QChartView;
class QComboBox;
class QToolButton;

namespace qm::widgets {

// The chart view of the data grid: the grouped rows drawn as one series per floating or decimal field,
// summed per category, under the title "Gráfico da Consulta", with a diagram selector.
class DataGridChart : public QWidget {
    Q_OBJECT
public:
    enum class Diagram { Column, Bar, Line, Area, Pie };

    explicit DataGridChart(QWidget* parent = nullptr);

    void setData(const core::GridChartData& data, bool canGoUp);
    const core::GridChartData& chartData() const { return m_data; }
    void setDiagram(Diagram diagram);
    Diagram diagram() const;
    QChartView* chartView() const { return m_view; }
    // The chart as a picture, for the image exports.
    QPixmap picture() const;

signals:
    // A category was clicked: show the next level below it.
    void categoryActivated(int category);
    // Back to the level above.
    void levelUp();

private:
    void rebuild();

    QComboBox* m_diagram;
    QToolButton* m_up;
    QChartView* m_view;
    core::GridChartData m_data;
};

} // namespace qm::widgets
