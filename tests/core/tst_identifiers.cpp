/*
 * Checks how names and text are quoted for SQL. quoteIdentifier leaves a name bare only when it is
 * upper-case ASCII starting with a letter, uses only letters, digits, '_' or '$', and is not
 * reserved for the given server major version; needsQuotes agrees with it. quoteString wraps text
 * in single quotes. serverAgrees prepares real statements on a test database to confirm that the
 * reserved word list and the quoting match what the server accepts.
 */
#include "core/Identifiers.h"
#include "fb/Error.h"
#include "fb/Statement.h"
#include "support/TestDb.h"

#include <QTest>

using namespace qm::core;

class TestIdentifiers : public QObject {
    Q_OBJECT
private slots:
    void quoting_data();
    void quoting();
    void reservedWordsByVersion();
    void stringLiterals_data();
    void stringLiterals();
    void serverAgrees();
};

void TestIdentifiers::quoting_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain upper case") << "CUSTOMERS"
                                      << "CUSTOMERS";
    QTest::newRow("digits, underscore, dollar") << "RDB$FIELD_2"
                                                << "RDB$FIELD_2";
    // Lower case, blanks, a leading digit or underscore, other punctuation and letters such as Ç
    // all force double quotes.
    QTest::newRow("lower case") << "orders"
                                << "\"orders\"";
    QTest::newRow("mixed case") << "Orders"
                                << "\"Orders\"";
    QTest::newRow("blank") << "Order Lines"
                           << "\"Order Lines\"";
    QTest::newRow("leading digit") << "1ST"
                                   << "\"1ST\"";
    QTest::newRow("leading underscore") << "_X"
                                        << "\"_X\"";
    QTest::newRow("other character") << "A-B"
                                     << "\"A-B\"";
    QTest::newRow("non-ASCII letter") << "AÇÃO"
                                      << "\"AÇÃO\"";
    QTest::newRow("reserved word") << "ORDER"
                                   << "\"ORDER\"";
    // Without a version argument RETURN is already quoted, while TYPE stays bare because it is not
    // in the reserved list.
    QTest::newRow("reserved since Firebird 3") << "RETURN"
                                               << "\"RETURN\"";
    QTest::newRow("keyword that is not reserved") << "TYPE"
                                                  << "TYPE";
    // Inner double quotes are doubled inside the added quotes, and an empty name becomes "".
    QTest::newRow("inner double quotes doubled") << "say \"hi\""
                                                 << "\"say \"\"hi\"\"\"";
    QTest::newRow("empty") << ""
                           << "\"\"";
}

void TestIdentifiers::quoting() {
    QFETCH(QString, name);
    QFETCH(QString, quoted);
    QCOMPARE(quoteIdentifier(name), quoted);
    // needsQuotes is true exactly when quoting changes the name.
    QCOMPARE(needsQuotes(name), quoted != name);
}

void TestIdentifiers::reservedWordsByVersion() {
    // Lookup ignores case. The second argument is the server major version, and WINDOW is reserved
    // only from 4.
    QVERIFY(isReservedWord("select", 3));
    QVERIFY(!isReservedWord("WINDOW", 3));
    QVERIFY(isReservedWord("WINDOW", 4));
    QCOMPARE(quoteIdentifier("WINDOW", 3), "WINDOW");
    QCOMPARE(quoteIdentifier("WINDOW", 4), "\"WINDOW\"");
    QVERIFY(reservedWords(2).contains("BOOLEAN"));
    QVERIFY(reservedWords(5).contains("INT128"));
}

void TestIdentifiers::stringLiterals_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("literal");
    QTest::newRow("plain") << "abc"
                           << "'abc'";
    // Single quotes inside are doubled; double quotes are left as they are.
    QTest::newRow("inner quotes") << "it's 'x'"
                                  << "'it''s ''x'''";
    QTest::newRow("empty") << ""
                           << "''";
    QTest::newRow("double quotes untouched") << "a\"b"
                                             << "'a\"b'";
}

void TestIdentifiers::stringLiterals() {
    QFETCH(QString, text);
    QFETCH(QString, literal);
    QCOMPARE(quoteString(text), literal);
}

// The server is the judge: every word of the table is refused unquoted and accepted quoted, common
// keywords outside it are accepted unquoted, and quoted names and literals come back unchanged.
void TestIdentifiers::serverAgrees() {
    qm::test::TestDb db;
    fb::Transaction tr(db.attachment());
    // Preparing SELECT 1 AS name returns the alias the server parsed, or throws fb::Error if the
    // server refuses the name.
    auto aliasOf = [&](const QString& name) {
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT 1 AS %1 FROM RDB$DATABASE").arg(name));
        return st.columns().at(0).alias;
    };
    const int major = db.attachment().serverMajorVersion();
    QStringList acceptedUnquoted;
    // Words accepted unquoted are collected rather than failing at once, so a single failure
    // message lists all of them.
    for (const QString& word : reservedWords(major)) {
        try {
            aliasOf(word);
            acceptedUnquoted << word;
        } catch (const fb::Error&) {
        }
        // Each reserved word, quoted for this server's version, must come back as the same alias.
        QCOMPARE(aliasOf(quoteIdentifier(word, major)), word);
    }
    QVERIFY2(acceptedUnquoted.isEmpty(), qPrintable(acceptedUnquoted.join(' ')));

    for (const char* word : {"TYPE", "NAME", "KEY", "DATA", "COMMENT", "SOURCE", "PASSWORD", "ACTION",
                             "FIRST", "SKIP", "WEEK", "RETURNING", "NEXT", "VALUE_X", "COLLATION"}) {
        // Common keywords not in the list must need no quotes and must be accepted bare by the
        // server.
        QVERIFY(!needsQuotes(word, major));
        QCOMPARE(aliasOf(word), QString::fromLatin1(word));
    }
    for (const QString& name : {QStringLiteral("Order Lines"), QStringLiteral("say \"hi\""),
                                QStringLiteral("çedilha"), QStringLiteral("1ST")})
        QCOMPARE(aliasOf(quoteIdentifier(name, major)), name);

    fb::Statement st(tr);
    // The literal must come back from the server unchanged, inner quote included.
    st.prepare(QStringLiteral("SELECT CAST(%1 AS VARCHAR(20)) FROM RDB$DATABASE").arg(quoteString("it's")));
    st.execute();
    QVERIFY(st.fetch());
    QCOMPARE(st.value(0).toString(), "it's");
}

QTEST_GUILESS_MAIN(TestIdentifiers)
#include "tst_identifiers.moc"
