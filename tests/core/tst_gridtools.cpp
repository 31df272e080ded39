/*
 * Tests the row tools over one shared dataset. initTestCase creates a table with integer, numeric,
 * double, text, timestamp and wide numeric columns and loads its four rows into a GridDataset;
 * every test then reads that dataset without changing it. Summaries, filter matching, chart data
 * and the exports are called as free functions with the dataset and a list of row numbers.
 * GridFilterModel and GridGroupModel are stacked on the dataset and checked by
 * QAbstractItemModelTester. Every expected string assumes the C locale and the row order set by
 * ORDER BY I NULLS LAST.
 */
#include "core/GridExport.h"
#include "core/GridFilterModel.h"
#include "core/GridGroupModel.h"
#include "core/GridRow.h"
#include "core/GridSummaries.h"
#include "support/TestDb.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QTest>
#include <QXmlStreamReader>

using namespace qm::core;
using qm::test::TestDb;

// The tools that work on loaded rows: summaries, filter, grouping, chart data and the file exports.
class TestGridTools : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void summaries_data();
    void summaries();
    void formats_data();
    void formats();
    void filterMatches_data();
    void filterMatches();
    void filterModel();
    void grouping();
    void chartData();
    void exports();
    void compactRows();

private:
    // Declared in creation order. cleanupTestCase resets them in reverse because the dataset holds
    // a raw pointer to the transaction, and the transaction is built on the database attachment.
    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<fb::Transaction> m_tr;
    std::unique_ptr<GridDataset> m_ds;
};

void TestGridTools::initTestCase() {
    m_db = std::make_unique<TestDb>();
    // After ORDER BY I NULLS LAST, dataset row 0 is I=1 'a', row 1 is I=2 'b', row 2 is I=4 with N
    // NULL and the text with quotes and a comma, and row 3 is I NULL 'a'. Every row number below
    // refers to this order. B repeats a 17-digit value to test exact decimal sums.
    m_db->exec(
        {QStringLiteral("CREATE TABLE S (I INTEGER, N NUMERIC(9,2), D DOUBLE PRECISION, V VARCHAR(10), "
                        "TS TIMESTAMP, B NUMERIC(18,4))"),
         QStringLiteral("INSERT INTO S VALUES (1, 1.10, 0.5, 'a', TIMESTAMP '2024-01-02 03:04:05.1234', "
                        "1234567890123.4567)"),
         QStringLiteral("INSERT INTO S VALUES (2, 2.25, 1.5, 'b', NULL, 1234567890123.4567)"),
         QStringLiteral("INSERT INTO S VALUES (NULL, 3.00, NULL, 'a', NULL, NULL)"),
         QStringLiteral("INSERT INTO S VALUES (4, NULL, 2.0, 'b \"q\", x', NULL, NULL)")});
    m_tr = std::make_unique<fb::Transaction>(m_db->attachment());
    m_ds = std::make_unique<GridDataset>();
    m_ds->setLocale(QLocale::c());
    m_ds->setTransaction(m_tr.get());
    m_ds->open(QStringLiteral("SELECT * FROM S ORDER BY I NULLS LAST"));
    // A failure here stops the whole test case, since every other test reads these four rows.
    QVERIFY(m_ds->waitForIdle());
    QCOMPARE(m_ds->loadedRows(), 4);
}

void TestGridTools::cleanupTestCase() {
    m_ds.reset();
    m_tr.reset();
    m_db.reset();
}

void TestGridTools::summaries_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    const int sum = int(SummaryKind::Sum), avg = int(SummaryKind::Avg), mn = int(SummaryKind::Min),
              mx = int(SummaryKind::Max), count = int(SummaryKind::Count);
    QTest::newRow("SUM integer") << 0 << sum << "7.00";
    QTest::newRow("SUM numeric") << 1 << sum << "6.35";
    QTest::newRow("SUM double") << 2 << sum << "4.00";
    QTest::newRow("SUM big numeric, exact") << 5 << sum << "2,469,135,780,246.91";
    // Averages divide by the non-NULL count, which is 3 for I, N and D and 2 for B. 7/3 is shown
    // with four decimals, 6.35/3 with six, and the B average comes back to its stored value.
    QTest::newRow("AVG integer") << 0 << avg << "2.3333";
    QTest::newRow("AVG numeric") << 1 << avg << "2.116667";
    QTest::newRow("AVG double") << 2 << avg << "1.33333333333333";
    QTest::newRow("AVG big numeric, exact") << 5 << avg << "1234567890123.4567";
    // MIN of an integer stays without decimals, while MAX of N keeps scale 2. COUNT counts the
    // three non-NULL values in either column.
    QTest::newRow("MIN integer") << 0 << mn << "1";
    QTest::newRow("MAX numeric keeps scale") << 1 << mx << "3.00";
    QTest::newRow("COUNT skips NULL") << 0 << count << "3";
    QTest::newRow("COUNT numeric") << 1 << count << "3";
}

void TestGridTools::summaries() {
    QFETCH(int, column);
    QFETCH(int, kind);
    QFETCH(QString, text);
    const std::vector<int> rows{0, 1, 2, 3};
    const auto k = SummaryKind(kind);
    // summarize computes the raw result and summaryText formats it, so both steps are checked
    // together.
    QCOMPARE(summaryText(k, summarize(*m_ds, rows, column, k), QLocale::c()), text);
}

void TestGridTools::formats_data() {
    QTest::addColumn<fb::Value>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("number");
    // A Decimal is a mantissa and a power-of-ten exponent, so {123450, -2} is 1234.50. It is
    // printed with pt_BR separators in both forms.
    QTest::newRow("decimal pt_BR") << fb::Value(fb::Decimal{123450, -2}) << "pt_BR"
                                   << "1.234,50"
                                   << "1.234,50";
    // -12345678 × 10^-4 is -1234.5678. displayText keeps all four decimals; formatNumber rounds to
    // two.
    QTest::newRow("decimal scale 4") << fb::Value(fb::Decimal{-12345678, -4}) << "C"
                                     << "-1,234.5678"
                                     << "-1,234.57";
    // -0.005 rounds away from zero to -0.01.
    QTest::newRow("decimal half away") << fb::Value(fb::Decimal{-5, -3}) << "C"
                                       << "-0.005"
                                       << "-0.01";
    // 922337203685477580 with exponent -1 is 92233720368547758.0, and it still formats digit for
    // digit.
    QTest::newRow("big decimal") << fb::Value(fb::Decimal{922337203685477580LL, -1}) << "C"
                                 << "92,233,720,368,547,758.00"
                                 << "92,233,720,368,547,758.00";
    QTest::newRow("double") << fb::Value(1234.5) << "C"
                            << "1,234.50"
                            << "1,234.50";
    // Integers display without separators or decimals, but formatNumber groups them and adds two
    // decimals.
    QTest::newRow("integer") << fb::Value(int64_t(1234)) << "C"
                             << "1234"
                             << "1,234.00";
    // displayText shows day/month/year and twelve-hour time. formatNumber gives ISO order with a
    // four-digit fraction.
    QTest::newRow("date") << fb::Value(fb::Date::fromQDate(QDate(2024, 1, 2))) << "C"
                          << "02/01/2024"
                          << "2024-01-02";
    QTest::newRow("timestamp") << fb::Value(fb::Timestamp{fb::Date::fromQDate(QDate(2024, 1, 2)),
                                                          fb::Time::fromParts(15, 4, 5)})
                               << "C"
                               << "02/01/2024 03:04 PM"
                               << "2024-01-02 15:04:05.0000";
}

void TestGridTools::formats() {
    QFETCH(fb::Value, value);
    QFETCH(QString, locale);
    QFETCH(QString, display);
    QFETCH(QString, number);
    const QLocale l(locale);
    QCOMPARE(displayText(value, l), display);
    QCOMPARE(formatNumber(value, l), number);
}

void TestGridTools::filterMatches_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("rows");
    // Text without an operator is a case-insensitive contains, so 'A' matches both 'a' rows.
    QTest::newRow("contains, any case") << 3 << "A"
                                        << "0,3";
    QTest::newRow("equals text") << 3 << "=b"
                                 << "1";
    // Rows 1 (I=2) and 2 (I=4) match. The NULL in row 3 never compares greater.
    QTest::newRow("greater integer") << 0 << ">1"
                                     << "1,2";
    // <> is the comparison that also matches the NULL in row 3.
    QTest::newRow("not equal counts NULL") << 0 << "<>2"
                                           << "0,2,3";
    // A comma is taken as the decimal separator even under the C locale, so >=2,25 matches 2.25
    // and 3.00.
    QTest::newRow("decimal comma") << 1 << ">=2,25"
                                   << "1,3";
    QTest::newRow("null") << 1 << "=null"
                          << "2";
    // With no operator the displayed text is searched, so 1.1 is found in 1.10.
    QTest::newRow("contains decimal text") << 1 << "1.1"
                                           << "0";
    // An operand that does not parse as a number matches no row rather than raising an error.
    QTest::newRow("not a number") << 0 << ">x"
                                  << "";
}

void TestGridTools::filterMatches() {
    QFETCH(int, column);
    QFETCH(QString, filter);
    QFETCH(QString, rows);
    QStringList got;
    for (int r = 0; r < 4; ++r)
        if (gridFilterMatches(filter, m_ds->value(r, column), m_ds->columns()[size_t(column)], QLocale::c()))
            got << QString::number(r);
    QCOMPARE(got.join(u','), rows);
}

void TestGridTools::filterModel() {
    GridFilterModel filter;
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    filter.setDataset(m_ds.get());
    filter.setColumnFilter(3, QStringLiteral("b"));
    QCOMPARE(filter.rowCount(), 2);
    // filterText is the user-facing Portuguese summary.
    QCOMPARE(filter.filterText(), QStringLiteral("V contém 'b'"));
    filter.setColumnFilter(0, QStringLiteral(">2"));
    QCOMPARE(filter.filterText(), QStringLiteral("I > 2 e V contém 'b'"));
    // Adding I > 2 leaves only row 2 (I=4).
    QCOMPARE(filter.rowCount(), 1);
    // Turning the filter off shows all rows without removing the filters. clearFilters then
    // removes them.
    filter.setFilterActive(false);
    QCOMPARE(filter.rowCount(), 4);
    filter.setFilterActive(true);
    filter.clearFilters();
    QVERIFY(!filter.hasFilter());
    QCOMPARE(filter.rowCount(), 4);
}

void TestGridTools::grouping() {
    GridFilterModel filter;
    filter.setDataset(m_ds.get());
    GridGroupModel groups;
    QAbstractItemModelTester tester(&groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The group model reads rows through the filter model, so a filter set later changes the
    // groups.
    groups.setFilterModel(&filter);
    QCOMPARE(groups.rowCount(), 4); // not grouped: the rows themselves
    groups.setGroupColumns({3});
    QCOMPARE(groups.rowCount(), 3); // a, b, b "q", x
    // Group rows show 'column : value'. Group 'a' holds rows 0 and 3.
    QCOMPARE(groups.index(0, 0).data().toString(), QStringLiteral("V : a"));
    QCOMPARE(groups.rowCount(groups.index(0, 0)), 2);
    QCOMPARE(groups.groupCount(), 3);
    groups.setSummaryKind(SummaryKind::Sum);
    // Column 1 of a group row sums N over its rows: 1.10 + 3.00 = 4.10.
    QCOMPARE(groups.index(0, 1).data().toString(), QStringLiteral("4.10"));
    QCOMPARE(groups.index(0, 3).data().toString(), QString()); // text columns get no summary
    // Leaf rows in display order: group a (0, 3), then b (1), then row 2.
    QCOMPARE(groups.datasetRows(), (std::vector<int>{0, 3, 1, 2}));
    // Two levels, and the filter applies below the groups.
    groups.setGroupColumns({3, 0});
    QCOMPARE(groups.rowCount(groups.index(0, 0)), 2);
    QCOMPARE(groups.index(0, 0, groups.index(0, 0)).data().toString(), QStringLiteral("I : "));
    filter.setColumnFilter(1, QStringLiteral(">2"));
    // N > 2 keeps only row 1 (2.25) and row 3 (3.00), and the groups are rebuilt from those two
    // rows.
    QCOMPARE(groups.datasetRows(), (std::vector<int>{3, 1}));
    // Maps dataset row 1 back to its leaf index, whose column 0 shows I=2.
    const QModelIndex leaf = groups.indexOfDatasetRow(1, 0);
    QVERIFY(leaf.isValid());
    QCOMPARE(groups.datasetRow(leaf), 1);
    QCOMPARE(leaf.data().toString(), QStringLiteral("2"));
}

void TestGridTools::chartData() {
    const std::vector<int> rows{0, 1, 2, 3};
    // Grouping by V with no drill path gives one category per V value and one series per
    // non-integer numeric column.
    const GridChartData chart = buildChartData(*m_ds, rows, {3}, {}, QLocale::c());
    QCOMPARE(chart.seriesNames, (QStringList{"DA_N", "DA_D", "DA_B"})); // integers are not charted
    QCOMPARE(chart.categories, (QStringList{"a", "b", "b \"q\", x"}));
    // N per category: 'a' sums to 4.10, 'b' to 2.25, and the group whose only N is NULL gets 0.
    QCOMPARE(chart.values[0], (std::vector<double>{4.10, 2.25, 0}));
    QCOMPARE(chart.labels[0][0], QStringLiteral("4.10"));
    QCOMPARE(chart.labels[2][1], QStringLiteral("1,234,567,890,123.46"));
    // The second level below the value "a" of the first.
    const GridChartData drill =
        buildChartData(*m_ds, rows, {3, 0}, {fb::Value(QStringLiteral("a"))}, QLocale::c());
    QCOMPARE(drill.categories, (QStringList{"", "1"}));
    QVERIFY(buildChartData(*m_ds, rows, {}, {}, QLocale::c()).categories.isEmpty());
}

void TestGridTools::exports() {
    GridExportSource source{m_ds.get(), {0, 1, 2, 3}, QStringLiteral("Relatório")};
    const QString csv = QString::fromUtf8(csvText(source));
    const QStringList lines = csv.split(QStringLiteral("\r\n"));
    // Every CSV field is quoted, the header and numbers included, and lines end in CRLF.
    QCOMPARE(lines.value(0), QStringLiteral("\"I\",\"N\",\"D\",\"V\",\"TS\",\"B\""));
    QCOMPARE(
        lines.value(1),
        QStringLiteral("\"1\",\"1.10\",\"0.5\",\"a\",\"2024-01-02 03:04:05.1234\",\"1234567890123.4567\""));
    // For dataset row 2, the NULL N and TS become empty fields, D 2.0 is written as 2, and the
    // inner quotes are doubled.
    QCOMPARE(lines.value(3), QStringLiteral("\"4\",\"\",\"2\",\"b \"\"q\"\", x\",\"\",\"\""));
    QCOMPARE(lines.value(4), QStringLiteral("\"\",\"3.00\",\"\",\"a\",\"\",\"\""));

    const auto dir = qm::test::makeTempDir();
    QString error;
    const QString xmlFile = dir->filePath(QStringLiteral("out.xml"));
    QVERIFY(exportXml(source, xmlFile, error));
    QFile f(xmlFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QStringList values;
    // Collects the text of each <value> element. An element with null="true" is recorded as NULL
    // instead.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("value")) {
            const bool isNull = xml.attributes().value(QLatin1String("null")) == QLatin1String("true");
            values << (isNull ? QStringLiteral("<null>") : xml.readElementText());
        }
    }
    QVERIFY(!xml.hasError());
    // Four rows by six columns give 24 values in row order, so index 13 is row 2, column 1.
    QCOMPARE(values.size(), 24);
    QCOMPARE(values.mid(0, 6),
             (QStringList{"1", "1.10", "0.5", "a", "2024-01-02 03:04:05.1234", "1234567890123.4567"}));
    QCOMPARE(values.value(13), QStringLiteral("<null>")); // N of the third row

    const QString htmlFile = dir->filePath(QStringLiteral("out.html"));
    QVERIFY(exportHtml(source, htmlFile, error));
    QFile h(htmlFile);
    QVERIFY(h.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(h.readAll());
    QVERIFY(html.contains(QStringLiteral("<title>Relatório</title>")));
    // Cell text is HTML-escaped, and the timestamp keeps its four-digit fraction.
    QVERIFY(html.contains(QStringLiteral("<td>b &quot;q&quot;, x</td>")));
    QVERIFY(html.contains(QStringLiteral(">2024-01-02 03:04:05.1234</td>")));

    // A path inside a directory that does not exist makes the export fail with an error text.
    QVERIFY(!exportCsv(source, dir->filePath(QStringLiteral("missing/dir/out.txt")), error));
    QVERIFY(!error.isEmpty());
}

void TestGridTools::compactRows() {
    // Covers NULL, bool, the int64 minimum, a decimal with exponent -18, a double, date and time
    // values, an empty string, non-ASCII text with quotes, bytes containing NUL and a
    // 70000-character string.
    const std::vector<fb::Value> values{
        fb::Value(),
        fb::Value(true),
        fb::Value(int64_t(-9223372036854775807LL - 1)),
        fb::Value(fb::Decimal{-123456789012345678LL, -18}),
        fb::Value(0.1),
        fb::Value(fb::Date{-678575}),
        fb::Value(fb::Time{863999999}),
        fb::Value(fb::Timestamp{fb::Date{60000}, fb::Time{12345}}),
        fb::Value(QString()),
        fb::Value(QStringLiteral("ação — \u00e9 \"x\"")),
        fb::Value(QByteArray("\0\1\2", 3)),
        fb::Value(QString(70000, u'é')),
    };
    const qm::core::GridRow row(values);
    QCOMPARE(row.columnCount(), int(values.size()));
    QVERIFY(row.values() == values);
    for (int c = 0; c < int(values.size()); ++c) {
        QVERIFY2(row.value(c) == values[size_t(c)], qPrintable(QString::number(c)));
        // Only the default Value in column 0 is NULL. The empty string in column 8 is not.
        QCOMPARE(row.isNull(c), c == 0);
    }
    QVERIFY(row.value(int(values.size())).isNull()); // past the end: NULL
    // An empty vector builds a row with no values.
    QVERIFY(qm::core::GridRow(std::vector<fb::Value>()).values().empty());
}

QTEST_GUILESS_MAIN(TestGridTools)
#include "tst_gridtools.moc"
