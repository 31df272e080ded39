/*
 * Checks that every SQL type survives the fb layer exactly against a TestDb that is created once
 * and dropped at the end. In parameters, the roundTrip helper recreates a one-column table of the
 * row's type, binds the value, reads the row back, and compares its text, kind and equality with
 * the expected value. In literals, the server builds each value from an SQL expression, so only
 * the decoded text is checked. arrayReadAsText covers an array column with no array data.
 * textForms checks how Decimal, Time, Date and Timestamp are parsed and printed, with no server
 * involved.
 */
#include "fb/Error.h"
#include "fb/Statement.h"
#include "support/TestDb.h"

#include <QTest>
#include <limits>

using namespace fb;

// Every type round-trips exactly: written through bound parameters and read back, and written as a
// literal by the server and read back (so that decoding is checked apart from encoding).
class TestValues : public QObject {
    Q_OBJECT

    std::unique_ptr<qm::test::TestDb> db;

    // Returns the decoded value and also checks it: for a non-null result it compares appendText
    // with toString and throws Error when they differ, and it throws Error when the select yields
    // no row.
    Value roundTrip(const QString& type, const Value& value) {
        Transaction tr(db->attachment());
        // RECREATE replaces any RT table left by the previous data row, so the select below sees
        // only the row this call inserts.
        tr.executeImmediate(QStringLiteral("RECREATE TABLE RT (V %1)").arg(type));
        // The DDL is committed before the insert and select are prepared against the new table.
        tr.commit();
        Statement insert(tr);
        insert.prepare(QStringLiteral("INSERT INTO RT (V) VALUES (?)"));
        // The value is the only bound parameter, so encoding goes through the statement's
        // parameter path rather than SQL text.
        insert.execute({value});
        Statement select(tr);
        select.prepare(QStringLiteral("SELECT V FROM RT"));
        select.execute();
        if (!select.fetch())
            throw Error(QStringLiteral("no row"));
        Value read = select.value(0);
        std::string text;
        // For a NULL result this text is never compared, because the check just below is skipped
        // when read is null.
        select.appendText(0, text);
        // The fast text path and the decoded value agree.
        if (!read.isNull() && QString::fromStdString(text) != read.toString())
            throw Error(QStringLiteral("appendText gave %1, toString %2")
                            .arg(QString::fromStdString(text), read.toString()));
        // Ends the work on this row's table; the next data row's RECREATE discards it.
        tr.commit();
        return read;
    }

private Q_SLOTS:
    // One database serves every function and data row of this class; cleanupTestCase destroys it.
    void initTestCase() { db = std::make_unique<qm::test::TestDb>(); }
    void cleanupTestCase() { db.reset(); }

    // Each row gives a column type, the value to bind and the value expected back. The two differ
    // where the column reshapes the input: rescaling to the column's scale, padding CHAR columns,
    // or converting an integer or text to the column's type.
    void parameters_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<Value>("value");
        QTest::addColumn<Value>("expected");
        // These limits serve the BIGINT extremes and also the unscaled part of the widest
        // DECIMAL(18,4) case.
        const int64_t i64max = std::numeric_limits<int64_t>::max();
        const int64_t i64min = std::numeric_limits<int64_t>::min();
        QTest::newRow("smallint min") << "SMALLINT" << Value(-32768) << Value(-32768);
        QTest::newRow("smallint max") << "SMALLINT" << Value(32767) << Value(32767);
        // Built as int64_t because 2147483648 does not fit an int, so the literal -2147483648 is
        // not of type int.
        QTest::newRow("integer min") << "INTEGER" << Value(int64_t(-2147483648LL))
                                     << Value(int64_t(-2147483648LL));
        QTest::newRow("bigint max") << "BIGINT" << Value(i64max) << Value(i64max);
        QTest::newRow("bigint min") << "BIGINT" << Value(i64min) << Value(i64min);
        // Decimal{unscaled, exponent} means unscaled × 10^exponent, so Decimal{-9999, -2} is
        // -99.99, the largest magnitude NUMERIC(4,2) holds.
        QTest::newRow("numeric(4,2) smallint")
            << "NUMERIC(4,2)" << Value(Decimal{-9999, -2}) << Value(Decimal{-9999, -2});
        QTest::newRow("numeric(9,3) integer")
            << "NUMERIC(9,3)" << Value(Decimal{123456789, -3}) << Value(Decimal{123456789, -3});
        QTest::newRow("decimal(18,4) bigint max")
            << "DECIMAL(18,4)" << Value(Decimal{i64max, -4}) << Value(Decimal{i64max, -4});
        QTest::newRow("numeric(18,18) tiny")
            << "NUMERIC(18,18)" << Value(Decimal{-1, -18}) << Value(Decimal{-1, -18});
        // Decimal{15, -1} is 1.5. The column keeps scale 2, so it comes back as 150 × 10^-2 and
        // the expected value is written at that scale.
        QTest::newRow("numeric(15,2) rescaled")
            << "NUMERIC(15,2)" << Value(Decimal{15, -1}) << Value(Decimal{150, -2});
        // An integer bound to NUMERIC(15,2) comes back as 7.00, that is 700 × 10^-2.
        QTest::newRow("numeric from integer") << "NUMERIC(15,2)" << Value(7) << Value(Decimal{700, -2});
        // Text bound to a numeric column: -123456789012345.67 has 17 digits, stored as unscaled
        // -12345678901234567 at exponent -2.
        QTest::newRow("numeric from text")
            << "NUMERIC(18,2)" << Value("-123456789012345.67") << Value(Decimal{-12345678901234567, -2});
        QTest::newRow("float") << "FLOAT" << Value(3.14) << Value(3.14);
        QTest::newRow("float negative tiny") << "FLOAT" << Value(-1.5e-30) << Value(-1.5e-30);
        QTest::newRow("double max") << "DOUBLE PRECISION" << Value(std::numeric_limits<double>::max())
                                    << Value(std::numeric_limits<double>::max());
        QTest::newRow("double third") << "DOUBLE PRECISION" << Value(1.0 / 3) << Value(1.0 / 3);
        // Covers a leap day plus the first and the last date that a four-digit year can write.
        QTest::newRow("date leap") << "DATE" << Value(*Date::parse(u"2024-02-29"))
                                   << Value(*Date::parse(u"2024-02-29"));
        QTest::newRow("date first") << "DATE" << Value(*Date::parse(u"0001-01-01"))
                                    << Value(*Date::parse(u"0001-01-01"));
        QTest::newRow("date last") << "DATE" << Value(*Date::parse(u"9999-12-31"))
                                   << Value(*Date::parse(u"9999-12-31"));
        // The fraction is in ten-thousandths of a second, so 9999 is the last instant of the day.
        QTest::newRow("time 1/10000")
            << "TIME" << Value(Time::fromParts(23, 59, 59, 9999)) << Value(Time::fromParts(23, 59, 59, 9999));
        // A timestamp with the smallest fraction, 0.0001 s, to check that it survives encoding.
        QTest::newRow("timestamp 1/10000")
            << "TIMESTAMP" << Value(*Timestamp::parse(u"1858-11-17 00:00:00.0001"))
            << Value(*Timestamp::parse(u"1858-11-17 00:00:00.0001"));
        // A timestamp given as text must come back equal to the same text parsed by
        // Timestamp::parse.
        QTest::newRow("timestamp from text") << "TIMESTAMP" << Value("2024-01-02 03:04:05.6789")
                                             << Value(*Timestamp::parse(u"2024-01-02 03:04:05.6789"));
        // CHAR pads to its length in characters, not bytes: "é" is two bytes in UTF8 but one
        // character, so four spaces follow it.
        QTest::newRow("char utf8 padded") << "CHAR(5) CHARACTER SET UTF8" << Value("é") << Value("é    ");
        // Includes 𝄞, a four-byte UTF-8 character that needs a surrogate pair in QString.
        QTest::newRow("varchar utf8 multibyte")
            << "VARCHAR(10) CHARACTER SET UTF8" << Value("日本語€𝄞") << Value("日本語€𝄞");
        QTest::newRow("varchar empty") << "VARCHAR(10)" << Value("") << Value("");
        QTest::newRow("varchar win1252")
            << "VARCHAR(10) CHARACTER SET WIN1252" << Value("café €") << Value("café €");
        // WIN1252 CHAR(4) pads the single "ñ" with three spaces.
        QTest::newRow("char win1252") << "CHAR(4) CHARACTER SET WIN1252" << Value("ñ") << Value("ñ   ");
        QTest::newRow("varchar none") << "VARCHAR(10) CHARACTER SET NONE" << Value("ação") << Value("ação");
        QTest::newRow("varchar octets")
            << "VARCHAR(4) CHARACTER SET OCTETS" << Value(QByteArray("\x00\xff\x10", 3))
            << Value(QByteArray("\x00\xff\x10", 3));
        // OCTETS padding uses zero bytes, not spaces: one byte 0x01 comes back as four bytes.
        QTest::newRow("char octets padded") << "CHAR(4) CHARACTER SET OCTETS" << Value(QByteArray("\x01", 1))
                                            << Value(QByteArray("\x01\x00\x00\x00", 4));
        QTest::newRow("boolean true") << "BOOLEAN" << Value(true) << Value(true);
        QTest::newRow("boolean false") << "BOOLEAN" << Value(false) << Value(false);
        // 70000 'ç' plus "fim" is 70003 characters and 140003 bytes in UTF-8. The final "fim"
        // shows that the tail is not cut off.
        const QString longText = QString(70000, u'ç') + QStringLiteral("fim");
        QTest::newRow("text blob long") << "BLOB SUB_TYPE TEXT" << Value(longText) << Value(longText);
        QTest::newRow("text blob win1252")
            << "BLOB SUB_TYPE TEXT CHARACTER SET WIN1252" << Value("coração") << Value("coração");
        // i * 7 is truncated to char. Since 7 is odd, every run of 256 consecutive bytes holds
        // each byte value once, zero included.
        QByteArray binary(100000, 0);
        for (int i = 0; i < binary.size(); ++i)
            binary[i] = char(i * 7);
        QTest::newRow("binary blob") << "BLOB SUB_TYPE BINARY" << Value(binary) << Value(binary);
        QTest::newRow("empty blob") << "BLOB SUB_TYPE BINARY" << Value(QByteArray(""))
                                    << Value(QByteArray(""));
        // One NULL row per type: an unset Value must come back as an unset Value, and roundTrip
        // skips its text check for these.
        for (const char* type :
             {"SMALLINT", "INTEGER", "BIGINT", "NUMERIC(18,2)", "FLOAT", "DOUBLE PRECISION", "DATE", "TIME",
              "TIMESTAMP", "CHAR(3)", "VARCHAR(3)", "BOOLEAN", "BLOB SUB_TYPE TEXT", "BLOB SUB_TYPE BINARY"})
            QTest::newRow(qPrintable(QStringLiteral("null %1").arg(QLatin1String(type))))
                << type << Value() << Value();
    }

    // Checks the text first, so a failure prints both values readably. Then it compares the kind
    // as an int, then full equality.
    void parameters() {
        QFETCH(QString, type);
        QFETCH(Value, value);
        QFETCH(Value, expected);
        const Value read = roundTrip(type, value);
        QCOMPARE(read.toString(), expected.toString());
        QCOMPARE(int(read.kind()), int(expected.kind()));
        QVERIFY(read == expected);
    }

    // Each row gives an SQL expression the server evaluates itself and the text that toString must
    // give for the decoded value.
    void literals_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("text");
        QTest::newRow("smallint") << "CAST(-32768 AS SMALLINT)"
                                  << "-32768";
        QTest::newRow("bigint") << "CAST(-9223372036854775808 AS BIGINT)"
                                << "-9223372036854775808";
        // -92233720368547758.08 is the int64 minimum at exponent -2, the extreme of an 18-digit
        // NUMERIC.
        QTest::newRow("numeric 18,2") << "CAST(-92233720368547758.08 AS NUMERIC(18,2))"
                                      << "-92233720368547758.08";
        // A magnitude below one keeps both its sign and its leading zero.
        QTest::newRow("numeric below one") << "CAST(-0.05 AS NUMERIC(9,2))"
                                           << "-0.05";
        QTest::newRow("decimal 4,4") << "CAST(0.1234 AS DECIMAL(4,4))"
                                     << "0.1234";
        QTest::newRow("float") << "CAST(0.1 AS FLOAT)"
                               << "0.1";
        QTest::newRow("double") << "CAST(1e-300 AS DOUBLE PRECISION)"
                                << "1e-300";
        QTest::newRow("date") << "DATE '1900-03-01'"
                              << "1900-03-01";
        QTest::newRow("time") << "TIME '12:00:00.1234'"
                              << "12:00:00.1234";
        QTest::newRow("timestamp") << "TIMESTAMP '2000-02-29 23:59:59.9999'"
                                   << "2000-02-29 23:59:59.9999";
        QTest::newRow("boolean") << "FALSE"
                                 << "FALSE";
        QTest::newRow("utf8") << "_UTF8 'ünïcødé'"
                              << "ünïcødé";
        QTest::newRow("win1252 literal") << "CAST(_WIN1252 x'80' AS VARCHAR(2) CHARACTER SET WIN1252)"
                                         << "€";
        // The expected text shows OCTETS printed as lowercase hex digits.
        QTest::newRow("octets") << "CAST(x'CAFE' AS VARCHAR(2) CHARACTER SET OCTETS)"
                                << "cafe";
        // A NONE column holding a byte that is not valid UTF-8 must still decode to text instead
        // of failing.
        QTest::newRow("none bytes not utf8") << "CAST(x'E9' AS VARCHAR(2) CHARACTER SET NONE)"
                                             << "é";
        // NULL prints as an empty string.
        QTest::newRow("null") << "CAST(NULL AS INTEGER)"
                              << "";
    }

    // Selects from RDB$DATABASE, which holds one row, so exactly one fetch must succeed and a
    // second must report the end.
    void literals() {
        QFETCH(QString, expression);
        QFETCH(QString, text);
        Transaction tr(db->attachment());
        Statement st(tr);
        st.prepare(QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(expression));
        st.execute();
        QVERIFY(st.fetch());
        QCOMPARE(st.value(0).toString(), text);
        QVERIFY(!st.fetch());
    }

    // ARR is created without RECREATE, so this function can run only once per database.
    void arrayReadAsText() {
        db->exec({"CREATE TABLE ARR (ID INTEGER, A INTEGER[3], M VARCHAR(5)[1:2, 0:1])"});
        // Arrays cannot be written through DSQL; an empty array column reads as NULL, and the layer
        // must at least not fail on the column.
        db->exec({"INSERT INTO ARR (ID) VALUES (1)"});
        Transaction tr(db->attachment());
        Statement st(tr);
        st.prepare("SELECT A, M FROM ARR");
        // The statement must describe the column as SqlType::Array before it executes. M is
        // selected but never read; its two dimensions with a non-zero lower bound are in the
        // description all the same.
        QCOMPARE(int(st.columns()[0].type), int(SqlType::Array));
        st.execute();
        QVERIFY(st.fetch());
        // The row got only ID, so A reads as NULL.
        QVERIFY(st.value(0).isNull());
    }

    // Pure text checks with no server: -5 × 10^-3 prints as "-0.005", and the int64 minimum at
    // exponent -2 prints without overflowing when its sign is handled.
    void textForms() {
        QCOMPARE((Decimal{-5, -3}).toString(), QStringLiteral("-0.005"));
        QCOMPARE((Decimal{std::numeric_limits<int64_t>::min(), -2}).toString(),
                 QStringLiteral("-92233720368547758.08"));
        QCOMPARE(Decimal::parse(u"-0.005")->toString(), QStringLiteral("-0.005"));
        QVERIFY(!Decimal::parse(u"12a"));
        // Twenty nines exceed the int64 range of about 9.22 × 10^18, so the parse fails instead of
        // wrapping.
        QVERIFY(!Decimal::parse(u"99999999999999999999"));
        // Parsing accepts single-digit fields, and printing pads them to two digits and the
        // fraction to four: "1:2:3.5" becomes "01:02:03.5000".
        QCOMPARE(Time::parse(u"1:2:3.5")->toString(), QStringLiteral("01:02:03.5000"));
        // 2023 is not a leap year, so February 29 is rejected.
        QVERIFY(!Date::parse(u"2023-02-29"));
        // A 'T' separator is accepted, and missing seconds print as 00.0000.
        QCOMPARE(Timestamp::parse(u"2023-02-28T10:00")->toString(),
                 QStringLiteral("2023-02-28 10:00:00.0000"));
    }
};

// The test needs no widgets, so it runs under a GUI-less main.
QTEST_GUILESS_MAIN(TestValues)
#include "tst_values.moc"
