/*
 * Checks that sqlLiteral turns each fb Value into SQL text, first against exact expected strings,
 * then against a real server. The shared test database is opened once for all slots. For each
 * value, serverReadsItBack recreates a one-column table of the given type, inserts the literal and
 * reads the row back. It then requires the same value and the same literal again, this time built
 * by appendSqlLiteral from the fetched row.
 */
#include "core/SqlLiterals.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "support/TestDb.h"

#include <QTest>
#include <limits>

using namespace fb;
using qm::core::appendSqlLiteral;
using qm::core::sqlLiteral;

// Literals read back as exactly the value they were written from: the server is the judge.
class TestSqlLiterals : public QObject {
    Q_OBJECT

    std::unique_ptr<qm::test::TestDb> db;

private slots:
    // One database serves every slot; each serverReadsItBack row recreates RT, so rows never see
    // each other's data.
    void initTestCase() { db = std::make_unique<qm::test::TestDb>(); }
    void cleanupTestCase() { db.reset(); }

    void texts_data() {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("literal");
        // A default-constructed Value is the null value.
        QTest::newRow("null") << Value() << "NULL";
        QTest::newRow("true") << Value(true) << "TRUE";
        QTest::newRow("false") << Value(false) << "FALSE";
        // The most negative BIGINT must come out as its full digit string.
        QTest::newRow("bigint min") << Value(std::numeric_limits<int64_t>::min()) << "-9223372036854775808";
        // A Decimal is {digits, exponent}: 123456 × 10^-4 gives 12.3456, with as many decimals as
        // the negated exponent.
        QTest::newRow("numeric keeps its scale") << Value(Decimal{123456, -4}) << "12.3456";
        // 123450 × 10^-2 is 1234.50; the trailing zero stays because the scale is 2.
        QTest::newRow("numeric trailing zeros") << Value(Decimal{123450, -2}) << "1234.50";
        // -5 × 10^-2 needs a leading "0." and padding to two decimals: -0.05.
        QTest::newRow("numeric below one") << Value(Decimal{-5, -2}) << "-0.05";
        // A shortest form without an exponent gets "E0", so SQL reads it as an approximate numeric
        // and not as an exact NUMERIC.
        QTest::newRow("double gets an exponent") << Value(3.14) << "3.14E0";
        // A shortest form that already has an exponent is kept as it is.
        QTest::newRow("double with exponent") << Value(1.5e-30) << "1.5e-30";
        QTest::newRow("date") << Value(*Date::parse(u"2024-02-29")) << "DATE '2024-02-29'";
        // The fourth part is in ten-thousandths of a second: 9999 prints as .9999.
        QTest::newRow("time to 1/10000 s")
            << Value(Time::fromParts(23, 59, 59, 9999)) << "TIME '23:59:59.9999'";
        QTest::newRow("timestamp keeps its time") << Value(*Timestamp::parse(u"2024-01-02 03:04:05.6789"))
                                                  << "TIMESTAMP '2024-01-02 03:04:05.6789'";
        // Every single quote is doubled, including quotes that are already paired.
        QTest::newRow("quotes doubled") << Value("O'Hara ''x''") << "'O''Hara ''''x'''''";
        QTest::newRow("empty text") << Value("") << "''";
        // Carriage returns are written as ASCII_CHAR(13) joined between quoted pieces, while the
        // line feed stays inside the quotes. A trailing CR therefore leaves an empty '' last
        // piece.
        QTest::newRow("carriage return outside the quotes")
            << Value("a\r\nb\r") << "'a' || ASCII_CHAR(13) || '\nb' || ASCII_CHAR(13) || ''";
        // Bytes become an x'' literal with two upper-case hex digits per byte.
        QTest::newRow("bytes in hex") << Value(QByteArray("\x00\xff\x10", 3)) << "x'00FF10'";
        // An empty byte array is the empty hex literal, not NULL.
        QTest::newRow("no bytes") << Value(QByteArray("")) << "x''";
    }
    void texts() {
        QFETCH(Value, value);
        QFETCH(QString, literal);
        QCOMPARE(sqlLiteral(value), literal);
    }

    // Long texts and binaries are built from pieces the server takes, and cut only between characters.
    void longValuesInPieces() {
        // 16383 characters of two UTF-8 bytes each make 32766 bytes, and they still come out as
        // one plain quoted literal.
        const QString text = QString(16383, u'é');
        QCOMPARE(sqlLiteral(text), u'\'' + text + u'\'');
        // Three-byte characters push this text past a single literal, so it starts as a CAST to a
        // text blob and further quoted pieces follow. The doubled quote and the four-byte
        // character must arrive whole in the last piece.
        const QString longer = QString(20000, u'€') + QStringLiteral("'𝄞");
        const QString pieces = sqlLiteral(longer);
        QVERIFY(pieces.startsWith(QStringLiteral("CAST('")));
        QVERIFY(pieces.contains(QStringLiteral(" AS BLOB SUB_TYPE TEXT) || '")));
        QVERIFY(pieces.endsWith(QStringLiteral("''𝄞'")));
        const QByteArray bytes(70000, '\x5a');
        const QString hex = sqlLiteral(bytes);
        QVERIFY(hex.startsWith(QStringLiteral("CAST(x'5A5A")));
        // Two joins mean the 70000 bytes were split into three hex pieces.
        QCOMPARE(hex.count(QStringLiteral(" || x'")), 2);
    }

    // Every type, written as a literal by us, stored by the server and read back, is the same value;
    // the literal of a row read from the server is the literal of its value.
    void serverReadsItBack_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<Value>("value");
        const int64_t i64max = std::numeric_limits<int64_t>::max();
        const int64_t i64min = std::numeric_limits<int64_t>::min();
        // The smallest SMALLINT value.
        QTest::newRow("smallint") << "SMALLINT" << Value(-32768);
        QTest::newRow("integer") << "INTEGER" << Value(int64_t(2147483647));
        QTest::newRow("bigint max") << "BIGINT" << Value(i64max);
        QTest::newRow("bigint min") << "BIGINT" << Value(i64min);
        // 2^53 + 1 has no exact double, so every digit of the literal must reach the server.
        QTest::newRow("bigint beyond 2^53") << "BIGINT" << Value(int64_t(9007199254740993LL));
        QTest::newRow("numeric(18,4)") << "NUMERIC(18,4)" << Value(Decimal{123456, -4});
        // The int64 minimum as the digits of a scale-4 numeric.
        QTest::newRow("numeric(18,4) min") << "NUMERIC(18,4)" << Value(Decimal{i64min, -4});
        QTest::newRow("decimal(9,2)") << "DECIMAL(9,2)" << Value(Decimal{-12345, -2});
        QTest::newRow("numeric(4,3)") << "NUMERIC(4,3)" << Value(Decimal{9999, -3});
        // -1 × 10^-18 is eighteen decimals with only the last digit set.
        QTest::newRow("numeric(18,18)") << "NUMERIC(18,18)" << Value(Decimal{-1, -18});
        QTest::newRow("float") << "FLOAT" << Value(3.14);
        QTest::newRow("float tiny") << "FLOAT" << Value(-1.5e-30);
        QTest::newRow("double third") << "DOUBLE PRECISION" << Value(1.0 / 3);
        QTest::newRow("double max") << "DOUBLE PRECISION" << Value(std::numeric_limits<double>::max());
        QTest::newRow("double min positive")
            << "DOUBLE PRECISION" << Value(std::numeric_limits<double>::denorm_min());
        QTest::newRow("double min normal")
            << "DOUBLE PRECISION" << Value(-std::numeric_limits<double>::min());
        QTest::newRow("double just below 1E-307") << "DOUBLE PRECISION" << Value(9.99e-308);
        QTest::newRow("double integral") << "DOUBLE PRECISION" << Value(1e22);
        QTest::newRow("date first") << "DATE" << Value(*Date::parse(u"0001-01-01"));
        QTest::newRow("date last") << "DATE" << Value(*Date::parse(u"9999-12-31"));
        QTest::newRow("time") << "TIME" << Value(Time::fromParts(23, 59, 59, 9999));
        QTest::newRow("timestamp") << "TIMESTAMP" << Value(*Timestamp::parse(u"1858-11-17 00:00:00.0001"));
        QTest::newRow("boolean") << "BOOLEAN" << Value(false);
        // The trailing spaces fill CHAR(5), so the blank-padded value read back equals the one
        // written.
        QTest::newRow("char utf8") << "CHAR(5) CHARACTER SET UTF8" << Value("é'   ");
        QTest::newRow("varchar utf8") << "VARCHAR(20) CHARACTER SET UTF8" << Value("日本語€𝄞 'x'");
        QTest::newRow("varchar win1252") << "VARCHAR(10) CHARACTER SET WIN1252" << Value("café €");
        QTest::newRow("varchar none") << "VARCHAR(10) CHARACTER SET NONE" << Value("ação");
        QTest::newRow("varchar octets")
            << "VARCHAR(4) CHARACTER SET OCTETS" << Value(QByteArray("\x00\xff'", 3));
        // A UTF-8 connection reads at most 8191 characters of a VARCHAR.
        QTest::newRow("long varchar win1252")
            << "VARCHAR(8191) CHARACTER SET WIN1252" << Value(QString(8191, u'ç'));
        QTest::newRow("text blob") << "BLOB SUB_TYPE TEXT"
                                   << Value(QStringLiteral("linha 1\r\nlinha 'dois'\r"));
        // 7990 + 5 = 7995 characters; the carriage returns split the literal into pieces joined by
        // ASCII_CHAR(13).
        QTest::newRow("varchar with carriage returns")
            << "VARCHAR(8000) CHARACTER SET WIN1252"
            << Value(QString(7990, u'ç') + QStringLiteral("\r\n\r\n\r"));
        // Long-text splitting and carriage-return pieces together, with a CR at each end.
        QTest::newRow("long text blob with carriage returns")
            << "BLOB SUB_TYPE TEXT"
            << Value(QStringLiteral("\r\n") + QString(20000, u'x') + QStringLiteral("\r"));
        QTest::newRow("long text blob") << "BLOB SUB_TYPE TEXT CHARACTER SET WIN1252"
                                        << Value(QString(40000, u'ã') + QStringLiteral("fim"));
        // Since 7 and 256 share no factor, every 256 consecutive i give all 256 byte values.
        QByteArray binary(50000, 0);
        for (int i = 0; i < binary.size(); ++i)
            binary[i] = char(i * 7);
        QTest::newRow("binary blob") << "BLOB SUB_TYPE BINARY" << Value(binary);
        QTest::newRow("null") << "INTEGER" << Value();
    }
    void serverReadsItBack() {
        QFETCH(QString, type);
        QFETCH(Value, value);
        Transaction tr(db->attachment());
        // RECREATE replaces the previous row's RT with a column of this row's type; the table is
        // committed before it is filled.
        tr.executeImmediate(QStringLiteral("RECREATE TABLE RT (V %1)").arg(type));
        tr.commit();
        // The literal is spliced into the statement text, so the server itself must parse it.
        tr.executeImmediate(QStringLiteral("INSERT INTO RT (V) VALUES (%1)").arg(sqlLiteral(value)));
        Statement select(tr);
        select.prepare(QStringLiteral("SELECT V FROM RT"));
        select.execute();
        QVERIFY(select.fetch());
        const Value read = select.value(0);
        // Both the text form and equality must match.
        QCOMPARE(read.toString(), value.toString());
        QVERIFY(read == value);
        std::string fromRow;
        // A literal built from the fetched column must match the one built from the original
        // Value.
        appendSqlLiteral(fromRow, select, 0);
        QCOMPARE(QString::fromStdString(fromRow), sqlLiteral(value));
        tr.commit();
    }
};

QTEST_GUILESS_MAIN(TestSqlLiterals)
#include "tst_sqlliterals.moc"
