/*
 * Tests string encryption under a pass phrase. A round trip must give the text back, the output
 * must be one line, and two encryptions of the same text must differ. Decryption must return an
 * empty optional for text it did not produce, for a wrong phrase, and for a changed character.
 */
#include "core/Cipher.h"

#include <QtTest>

using namespace qm::core::cipher;

class TestCipher : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("user") << QStringLiteral("SYSDBA");
        // The round trip must keep non-ASCII letters, a symbol and a tab as they were.
        QTest::newRow("accents and symbols") << QStringLiteral("sénha=;[x]\t ção ☃");
        QTest::newRow("long") << QString(5000, u'x');
    }
    void roundTrip() {
        QFETCH(QString, text);
        const QString enc = AESEncryptString(text, passPhrase());
        // The output holds no line breaks, even for the 5000-character row.
        QVERIFY(!enc.contains(u'\n') && !enc.contains(u'\r'));
        // Only empty text may encrypt to itself; any other text must come out changed.
        QVERIFY(enc != text || text.isEmpty());
        QCOMPARE(AESDecryptString(enc, passPhrase()).value_or(QStringLiteral("<fail>")), text);
        // Each encryption draws its own nonce.
        QVERIFY(AESEncryptString(text, passPhrase()) != enc);
    }
    void foreignTextFails_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain user") << QStringLiteral("SYSDBA");
        QTest::newRow("plain empty") << QString();
        QTest::newRow("prefix only") << QStringLiteral("QM1:");
        QTest::newRow("bad base64") << QStringLiteral("QM1:@@@@");
        // This row and the last one put valid base64 after the prefix, but of data no encryption
        // produced. Both must fail, so the prefix or a good base64 decoding alone is never
        // accepted.
        QTest::newRow("short") << QStringLiteral("QM1:") +
                                      QString::fromLatin1(QByteArray(10, 'a').toBase64());
        QTest::newRow("plain that looks like base64")
            << QStringLiteral("QM1:") + QString::fromLatin1(QByteArray(40, 'z').toBase64());
    }
    void foreignTextFails() {
        QFETCH(QString, text);
        QVERIFY(!AESDecryptString(text, passPhrase()).has_value());
    }
    void tamperedOrOtherPhraseFails() {
        QString enc = AESEncryptString(QStringLiteral("masterkey"), passPhrase());
        QVERIFY(!AESDecryptString(enc, QString(64, u'k')).has_value());
        // Swaps one character of the encrypted string for another base64 letter, which decryption
        // must reject.
        enc[10] = enc[10] == u'A' ? u'B' : u'A';
        QVERIFY(!AESDecryptString(enc, passPhrase()).has_value());
        // The phrase has 64 characters, the same length as the wrong phrase above, so that failure
        // comes from the content and not the length.
        QCOMPARE(passPhrase().size(), 64);
    }
};

QTEST_GUILESS_MAIN(TestCipher)
#include "tst_cipher.moc"
