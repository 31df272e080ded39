/*
 * Draws grid chart data as one of five diagram kinds picked in a combo box, with an up button that
 * emits levelUp. setData and every change of diagram call rebuild, which builds a fresh QChart,
 * swaps it into the view and deletes the previous one. Value captions are separate text items kept
 * in m_captions. placeCaptions maps each one through m_captionSeries and runs again whenever the
 * plot area changes. Clicking a pie slice or a bar emits categoryActivated with the category
 * index.
 */
#include "widgets/DataGridChart.h"

#include "core/Language.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPieSeries>
#include <QStyle>
#include <QToolButton>
#include <QValueAxis>

namespace qm::widgets {

DataGridChart::DataGridChart(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QHBoxLayout;
    m_up = new QToolButton(this);
    m_up->setObjectName(QStringLiteral("btnChartUp"));
    m_up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    m_up->setEnabled(false);
    connect(m_up, &QToolButton::clicked, this, &DataGridChart::levelUp);
    m_diagram = new QComboBox(this);
    m_diagram->setObjectName(QStringLiteral("cbDiagram"));
    // The item order must match the Diagram enum, because setDiagram and diagram() convert
    // directly between the index and the enum.
    m_diagram->addItems({QStringLiteral("Colunas"), QStringLiteral("Barras"), QStringLiteral("Linhas"),
                         QStringLiteral("Áreas"), QStringLiteral("Pizza")});
    connect(m_diagram, &QComboBox::currentIndexChanged, this, &DataGridChart::rebuild);
    tools->addWidget(m_up);
    tools->addWidget(m_diagram);
    tools->addStretch();
    layout->addLayout(tools);
    m_view = new QChartView(this);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(m_view);
    // Gives the view a chart built from the empty data before setData is first called.
    rebuild();
}

void DataGridChart::setData(const core::GridChartData& data, bool canGoUp) {
    m_data = data;
    m_up->setEnabled(canGoUp);
    rebuild();
}

void DataGridChart::setDiagram(Diagram diagram) {
    m_diagram->setCurrentIndex(int(diagram));
}

DataGridChart::Diagram DataGridChart::diagram() const {
    return Diagram(m_diagram->currentIndex());
}

QPixmap DataGridChart::picture() const {
    return m_view->grab();
}

void DataGridChart::rebuild() {
    // The caption items belong to the old chart, which is deleted below, so the references to them
    // are dropped first.
    m_captions.clear();
    m_captionTexts.clear();
    m_captionSeries = nullptr;
    auto* chart = new QChart;
    // The value axis in the grid's number format ("#,##0.00"), in the program's language.
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale());
    chart->setTitle(core::lang().text(QStringLiteral("DataGrid"), QStringLiteral("ChartTitle"),
                                      QStringLiteral("Gráfico da Consulta")));
    chart->legend()->setVisible(true);
    const Diagram kind = diagram();
    const auto& d = m_data;
    if (kind == Diagram::Pie) {
        // A pie shows one series: the first.
        if (!d.seriesNames.isEmpty()) {
            auto* pie = new QPieSeries;
            pie->setName(d.seriesNames.front());
            for (qsizetype c = 0; c < d.categories.size(); ++c) {
                // Each slice is labelled with its category and the first series' formatted label.
                // Negative values become 0, since a slice cannot be negative.
                auto* slice = pie->append(d.categories[c] + QStringLiteral(": ") + d.labels[0][size_t(c)],
                                          std::max(0.0, d.values[0][size_t(c)]));
                slice->setLabelVisible(true);
                slice->setLabelPosition(QPieSlice::LabelOutside);
                const int index = int(c);
                connect(slice, &QPieSlice::clicked, this, [this, index] { emit categoryActivated(index); });
            }
            chart->addSeries(pie);
        }
    } else if (kind == Diagram::Column || kind == Diagram::Bar) {
        // Column and Bar differ only in the series type and in which side takes the category axis
        // and which the value axis.
        QAbstractBarSeries* bars = kind == Diagram::Column
                                       ? static_cast<QAbstractBarSeries*>(new QBarSeries)
                                       : static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries);
        for (qsizetype s = 0; s < d.seriesNames.size(); ++s) {
            auto* set = new QBarSet(d.seriesNames[s]);
            set->setLabelColor(palette().color(QPalette::WindowText));
            for (double v : d.values[size_t(s)])
                set->append(v);
            bars->append(set);
        }
        m_captionSeries = bars;
        connect(bars, &QAbstractBarSeries::clicked, this,
                [this](int index, QBarSet*) { emit categoryActivated(index); });
        chart->addSeries(bars);
        auto* categories = new QBarCategoryAxis;
        categories->append(d.categories);
        auto* values = new QValueAxis;
        chart->addAxis(categories, kind == Diagram::Column ? Qt::AlignBottom : Qt::AlignLeft);
        chart->addAxis(values, kind == Diagram::Column ? Qt::AlignLeft : Qt::AlignBottom);
        bars->attachAxis(categories);
        bars->attachAxis(values);
        // Example: an axis maximum of 500 becomes 550.
        values->setMax(values->max() * 1.1); // room for the captions outside the bars
        values->setLabelFormat(QStringLiteral("%.2f"));
    } else {
        auto* categories = new QBarCategoryAxis;
        categories->append(d.categories);
        auto* values = new QValueAxis;
        chart->addAxis(categories, Qt::AlignBottom);
        chart->addAxis(values, Qt::AlignLeft);
        values->setLabelFormat(QStringLiteral("%.2f"));
        for (qsizetype s = 0; s < d.seriesNames.size(); ++s) {
            auto* line = new QLineSeries;
            line->setName(d.seriesNames[s]);
            for (size_t c = 0; c < d.values[size_t(s)].size(); ++c)
                line->append(double(c), d.values[size_t(s)][c]);
            if (kind == Diagram::Area) {
                auto* area = new QAreaSeries(line);
                // The area takes its upper line as a QObject child, so the line is deleted
                // together with the area.
                line->setParent(area);
                area->setName(d.seriesNames[s]);
                chart->addSeries(area);
                if (!m_captionSeries)
                    m_captionSeries = area;
                area->attachAxis(categories);
                area->attachAxis(values);
            } else {
                chart->addSeries(line);
                if (!m_captionSeries)
                    m_captionSeries = line;
                line->attachAxis(categories);
                line->attachAxis(values);
            }
        }
    }
    // For a pie only the texts are kept. The slices carry their own labels and m_captionSeries
    // stays null, so placeCaptions places nothing.
    if (kind == Diagram::Pie) {
        if (!d.seriesNames.isEmpty())
            for (const QString& label : d.labels[0])
                m_captionTexts << label;
    } else {
        for (qsizetype s = 0; s < d.seriesNames.size(); ++s)
            for (size_t c = 0; c < d.labels[size_t(s)].size(); ++c) {
                // One text item is made per series and category, parented to the chart so it is
                // deleted with it. Only the first series' texts go into valueCaptions.
                auto* item = new QGraphicsSimpleTextItem(d.labels[size_t(s)][c], chart);
                item->setBrush(palette().color(QPalette::WindowText));
                m_captions.push_back({item, int(s), int(c)});
                if (s == 0)
                    m_captionTexts << d.labels[0][c];
            }
        // Captions are placed again whenever the plot area moves or resizes.
        connect(chart, &QChart::plotAreaChanged, this, &DataGridChart::placeCaptions);
    }
    QChart* old = m_view->chart();
    m_view->setChart(chart);
    // After setChart the view no longer holds the old chart, so it is deleted here, after the
    // swap.
    delete old;
    placeCaptions();
}

void DataGridChart::placeCaptions() {
    QChart* chart = m_view->chart();
    if (!chart || !m_captionSeries)
        return;
    const Diagram kind = diagram();
    // The count is at least 1, so the slice width below never divides by zero.
    const auto series = double(std::max<qsizetype>(1, m_data.seriesNames.size()));
    for (const Caption& c : m_captions) {
        const double value = m_data.values[size_t(c.series)][size_t(c.category)];
        QPointF at;
        if (kind == Diagram::Column || kind == Diagram::Bar) {
            // The bars of a category share half of its width, one slice per series.
            const double middle = c.category - 0.25 + (c.series + 0.5) * 0.5 / series;
            at = kind == Diagram::Column ? chart->mapToPosition(QPointF(middle, value), m_captionSeries)
                                         : chart->mapToPosition(QPointF(value, middle), m_captionSeries);
        } else {
            at = chart->mapToPosition(QPointF(c.category, value), m_captionSeries);
        }
        const QRectF box = c.item->boundingRect();
        // On horizontal bars the caption sits right of the bar end, centred vertically. Columns
        // and points get it centred above, 2 pixels clear.
        if (kind == Diagram::Bar)
            c.item->setPos(at.x() + 4, at.y() - box.height() / 2);
        else
            c.item->setPos(at.x() - box.width() / 2, at.y() - box.height() - 2);
    }
}

} // namespace qm::widgets
