/*
 * Computes the grid's footer summaries and chart data over a chosen set of dataset rows.
 * SummaryAccumulator keeps a running count, minimum and maximum, plus two sums: an exact one in
 * 128-bit units at the finest scale seen, and one in double that takes over once a floating value
 * arrives. result then picks the kind asked for. summarize feeds one column through an accumulator
 * and summaryText formats the result for the footer. buildChartData groups rows by a level column
 * and keeps one accumulator per category and series.
 */
#include "core/GridSummaries.h"

#include <limits>

namespace qm::core {

namespace {

__extension__ typedef __int128 Int128;

Int128 pow10(int n) {
    Int128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// Shrinks a 128-bit sum to an fb::Value. While it does not fit int64 and has a fractional scale,
// trailing zeros are dropped: units 10^20 at scale -2 become 10^19 at -1, then 10^18 at 0, which
// fits and is returned as an int64. A sum that still does not fit is given as a double; scale 0
// gives an int64, any other scale a Decimal.
fb::Value exactValue(Int128 units, int scale) {
    while (scale < 0 &&
           (units > std::numeric_limits<int64_t>::max() || units < std::numeric_limits<int64_t>::min()) &&
           units % 10 == 0) {
        units /= 10;
        ++scale;
    }
    if (units > std::numeric_limits<int64_t>::max() || units < std::numeric_limits<int64_t>::min())
        return double(units) / double(pow10(-scale));
    if (scale == 0)
        return int64_t(units);
    return fb::Decimal{int64_t(units), scale};
}

// A number without a display format: its exact digits and the locale's decimal point, trailing zeros of
// a computed average dropped.
QString plainNumber(const fb::Value& value, const QLocale& locale, bool trimZeros) {
    // Floating values get up to 15 significant digits in the locale's format.
    if (value.is<double>())
        return locale.toString(value.as<double>(), 'g', 15);
    QString text = value.toString();
    if (value.is<fb::Decimal>()) {
        // Only an average trims, so 3.3300 becomes 3.33 and 2.0000 becomes 2; the point goes too
        // when no fraction digit is left.
        if (trimZeros) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(u'.'))
                text.chop(1);
        }
        // Decimal text is written with '.' and '-', which are swapped here for the locale's
        // characters; integers are returned as toString gives them.
        text.replace(u'.', locale.decimalPoint());
        text.replace(u'-', locale.negativeSign());
    }
    return text;
}

} // namespace

void SummaryAccumulator::add(const fb::Value& value) {
    if (value.isNull())
        return;
    ++m_count;
    // A NULL m_min or m_max means nothing was added yet, because NULL inputs return early above.
    if (m_min.isNull() || compareValues(value, m_min) < 0)
        m_min = value;
    if (m_max.isNull() || compareValues(value, m_max) > 0)
        m_max = value;
    if (value.is<int64_t>() || value.is<fb::Decimal>()) {
        const Int128 units =
            value.is<int64_t>() ? Int128(value.as<int64_t>()) : Int128(value.as<fb::Decimal>().units);
        const int scale = value.is<int64_t>() ? 0 : value.as<fb::Decimal>().scale;
        // The exact sum stays at the finest scale seen. After 1.5 (15 at -1), adding the integer 2
        // adds 2 * 10 = 20, giving 35 at -1, which is 3.5. A finer incoming scale first rescales
        // the running sum up.
        if (scale < m_scale) {
            m_units *= pow10(m_scale - scale);
            m_scale = scale;
        }
        m_units += units * pow10(scale - m_scale);
        // The double sum runs alongside the exact one, so a later floating value can take over
        // without revisiting the rows.
        m_double += value.is<int64_t>() ? double(value.as<int64_t>()) : value.as<fb::Decimal>().toDouble();
    } else if (value.is<double>()) {
        // Once a floating value is seen, Sum and Avg come from the double sum for the rest of this
        // accumulator's life.
        m_exact = false;
        m_double += value.as<double>();
    } else if (value.is<bool>()) {
        // Booleans count as 1 or 0 in both sums.
        m_units += value.as<bool>() ? 1 : 0;
        m_double += value.as<bool>() ? 1 : 0;
    }
}

fb::Value SummaryAccumulator::result(SummaryKind kind) const {
    switch (kind) {
    case SummaryKind::Count:
        return int64_t(m_count);
    case SummaryKind::Min:
        return m_min;
    case SummaryKind::Max:
        return m_max;
    case SummaryKind::Sum:
        if (m_count == 0)
            return {};
        return m_exact ? exactValue(m_units, m_scale) : fb::Value(m_double);
    case SummaryKind::Avg: {
        if (m_count == 0)
            return {};
        if (!m_exact)
            return m_double / double(m_count);
        // Four more decimal places than the values have, rounded half away from zero.
        const int scale = std::max(m_scale - 4, -18);
        // Worked example: integers summing to 10 over 3 values give scale -4, scaled 100000 and
        // half 1, so q = 100001 / 3 = 33333, which is 3.3333. Adding half the count before the
        // truncating division rounds the magnitude half away from zero. The scale never goes below
        // -18.
        const Int128 scaled = m_units * pow10(m_scale - scale);
        const Int128 half = m_count / 2;
        const Int128 q = scaled >= 0 ? (scaled + half) / m_count : -((-scaled + half) / m_count);
        return exactValue(q, scale);
    }
    case SummaryKind::None:
        break;
    }
    return {};
}

QString summaryText(SummaryKind kind, const fb::Value& value, const QLocale& locale) {
    if (value.isNull())
        return {};
    if (kind == SummaryKind::Sum)
        return formatNumber(value, locale);
    return plainNumber(value, locale, kind == SummaryKind::Avg);
}

fb::Value summarize(const GridDataset& dataset, const std::vector<int>& rows, int column, SummaryKind kind) {
    SummaryAccumulator acc;
    // rows holds dataset row indexes; NULL cells are skipped by add.
    for (int row : rows)
        acc.add(dataset.value(row, column));
    return acc.result(kind);
}

GridChartData buildChartData(const GridDataset& dataset, const std::vector<int>& rows,
                             const std::vector<int>& levelColumns, const std::vector<fb::Value>& drillPath,
                             const QLocale& locale) {
    GridChartData chart;
    const size_t level = drillPath.size();
    // There is nothing to chart when there are no level columns, or when the drill path already
    // fixes every level or reaches ChartCategoryLevels; the empty GridChartData is returned.
    if (levelColumns.empty() || level >= levelColumns.size() || level >= size_t(ChartCategoryLevels))
        return chart;
    std::vector<int> series;
    for (int c = 0; c < dataset.columnCount(); ++c) {
        if (isChartKind(dataset.columnKind(c))) {
            series.push_back(c);
            // Series are named from the column alias.
            chart.seriesNames << QStringLiteral("DA_") + dataset.columns()[size_t(c)].alias;
        }
    }
    // Categories in value order, each with one accumulator per series.
    std::vector<fb::Value> keys;
    std::vector<std::vector<SummaryAccumulator>> sums;
    for (int row : rows) {
        bool inPath = true;
        // A row counts only when its value at every level above equals the drill path. With
        // drillPath {"North"} at level 1, only rows whose first level column is North are kept.
        for (size_t l = 0; l < level && inPath; ++l)
            inPath = compareValues(dataset.value(row, levelColumns[l]), drillPath[l]) == 0;
        if (!inPath)
            continue;
        const fb::Value& key = dataset.value(row, levelColumns[level]);
        // keys stays sorted by compareValues and sums stays parallel to it. A new category is
        // inserted at its lower_bound position together with a fresh set of one accumulator per
        // series.
        auto it = std::lower_bound(keys.begin(), keys.end(), key, [](const fb::Value& a, const fb::Value& b) {
            return compareValues(a, b) < 0;
        });
        const size_t pos = size_t(it - keys.begin());
        if (it == keys.end() || compareValues(*it, key) != 0) {
            keys.insert(it, key);
            sums.insert(sums.begin() + qsizetype(pos), std::vector<SummaryAccumulator>(series.size()));
        }
        for (size_t s = 0; s < series.size(); ++s)
            sums[pos][s].add(dataset.value(row, series[s]));
    }
    for (const fb::Value& key : keys)
        chart.categories << displayText(key, locale);
    chart.keys = keys;
    // A category whose cells in a series are all NULL has a NULL sum, which is drawn as 0 and
    // labelled as zero in "#,##0.00".
    chart.values.assign(series.size(), std::vector<double>(keys.size(), 0));
    chart.labels.assign(series.size(), std::vector<QString>(keys.size()));
    for (size_t k = 0; k < keys.size(); ++k) {
        for (size_t s = 0; s < series.size(); ++s) {
            const fb::Value sum = sums[k][s].result(SummaryKind::Sum);
            chart.values[s][k] = sum.is<fb::Decimal>() ? sum.as<fb::Decimal>().toDouble()
                                 : sum.is<double>()    ? sum.as<double>()
                                 : sum.is<int64_t>()   ? double(sum.as<int64_t>())
                                                       : 0.0;
            chart.labels[s][k] =
                sum.isNull() ? formatNumber(fb::Value(int64_t(0)), locale) : formatNumber(sum, locale);
        }
    }
    return chart;
}

} // namespace qm::core
