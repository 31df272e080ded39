#pragma once

#include "core/GridSummaries.h"

#include <QStringList>
#include <QWidget>
#include <vector>

class QAbstractSeries;
class QChartView;
class QGraphicsSimpleTextItem;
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
    // The value captions drawn for the first series, in category order: the grid's number format.
    QStringList valueCaptions() const { return m_captionTexts; }
    // The chart as a picture, for the image exports.
    QPixmap picture() const;

signals:
    // A category was clicked: show the next level below it.
    void categoryActivated(int category);
    // Back to the level above.
    void levelUp();

private:
    void rebuild();
    // Puts each value's caption at its bar end or point (the chart's own captions would print numbers
    // as "1.348e+07").
    void placeCaptions();

    struct Caption {
        QGraphicsSimpleTextItem* item;
        int series;
        int category;
    };
    std::vector<Caption> m_captions;
    QStringList m_captionTexts;
    QAbstractSeries* m_captionSeries = nullptr;

    QComboBox* m_diagram;
    QToolButton* m_up;
    QChartView* m_view;
    core::GridChartData m_data;
};

} // namespace qm::widgets
