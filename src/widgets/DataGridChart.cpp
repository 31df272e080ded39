#include "widgets/DataGridChart.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QComboBox>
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
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Gráfico da Consulta"));
    chart->legend()->setVisible(true);
    const Diagram kind = diagram();
    const auto& d = m_data;
    if (kind == Diagram::Pie) {
        // A pie shows one series: the first.
        if (!d.seriesNames.isEmpty()) {
            auto* pie = new QPieSeries;
            pie->setName(d.seriesNames.front());
            for (qsizetype c = 0; c < d.categories.size(); ++c) {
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
        bars->setLabelsVisible(true);
        bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        bars->setLabelsFormat(QStringLiteral("@value"));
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
        values->setMax(values->max() * 1.1); // room for the captions outside the bars
    } else {
        auto* categories = new QBarCategoryAxis;
        categories->append(d.categories);
        auto* values = new QValueAxis;
        chart->addAxis(categories, Qt::AlignBottom);
        chart->addAxis(values, Qt::AlignLeft);
        for (qsizetype s = 0; s < d.seriesNames.size(); ++s) {
            auto* line = new QLineSeries;
            line->setName(d.seriesNames[s]);
            for (size_t c = 0; c < d.values[size_t(s)].size(); ++c)
                line->append(double(c), d.values[size_t(s)][c]);
            line->setPointLabelsVisible(true);
            line->setPointLabelsFormat(QStringLiteral("@yPoint"));
            if (kind == Diagram::Area) {
                auto* area = new QAreaSeries(line);
                line->setParent(area);
                area->setName(d.seriesNames[s]);
                area->setPointLabelsVisible(true);
                area->setPointLabelsFormat(QStringLiteral("@yPoint"));
                chart->addSeries(area);
                area->attachAxis(categories);
                area->attachAxis(values);
            } else {
                chart->addSeries(line);
                line->attachAxis(categories);
                line->attachAxis(values);
            }
        }
    }
    QChart* old = m_view->chart();
    m_view->setChart(chart);
    delete old;
}

} // namespace qm::widgets
