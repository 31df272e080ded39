/*
 * Tests IniFile, which keeps sections and keys in the order they first appear and looks both up
 * without regard to letter case. parse reads text and sets state() to Empty, Ok, Malformed or
 * Binary, and serialize writes the text back. An IniFile given a path loads that file. save writes
 * it, first copying aside a file that loaded as Malformed or Binary. After setPrivate(true), the
 * saved file has no group or other permissions.
 */
#include "core/IniFile.h"

#include "support/TestDb.h"

#include <QtTest>

using qm::core::IniFile;

class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    void orderAndCase() {
        IniFile ini;
        // [a] and [b] reuse the sections B and a, so two sections remain. A=3 under [b] replaces
        // a=2 and keeps the spelling 'a'.
        ini.parse("[B]\nz=1\na=2\n[a]\nk=v\n[b]\nA=3\n");
        QCOMPARE(ini.state(), IniFile::State::Ok);
        QCOMPARE(ini.sections(), QStringList({QStringLiteral("B"), QStringLiteral("a")}));
        QCOMPARE(ini.keys(QStringLiteral("b")), QStringList({QStringLiteral("z"), QStringLiteral("a")}));
        QCOMPARE(ini.value(QStringLiteral("B"), QStringLiteral("A")), QStringLiteral("3"));
        QCOMPARE(ini.intValue(QStringLiteral("B"), QStringLiteral("z")), 1);
        // A missing key reads as 0.
        QCOMPARE(ini.intValue(QStringLiteral("B"), QStringLiteral("none")), 0);
        ini.setValue(QStringLiteral("a"), QStringLiteral("multi"), QStringLiteral("x\ny"));
        // A newline in a value reads back as a space.
        QCOMPARE(ini.value(QStringLiteral("A"), QStringLiteral("multi")), QStringLiteral("x y"));
    }

    // Sections and keys are found through indexes: removing a section, adding one again and looking names
    // up in any letter case must give what the ordered lists hold.
    void indexFollowsChanges() {
        IniFile ini;
        for (int i = 0; i < 2000; ++i)
            ini.setValue(QStringLiteral("S%1").arg(i), QStringLiteral("Key"), QString::number(i));
        // The name matches S5 in any case. Removing an unknown section changes nothing.
        ini.removeSection(QStringLiteral("s5"));
        ini.removeSection(QStringLiteral("missing"));
        QVERIFY(!ini.hasSection(QStringLiteral("S5")));
        QCOMPARE(ini.value(QStringLiteral("s6"), QStringLiteral("KEY")), QStringLiteral("6"));
        QCOMPARE(ini.value(QStringLiteral("S1999"), QStringLiteral("key")), QStringLiteral("1999"));
        // Adding the section again puts it at the end under the new spelling s5, so index 5 is now
        // S6.
        ini.setValue(QStringLiteral("s5"), QStringLiteral("k"), QStringLiteral("again"));
        QCOMPARE(ini.sections().size(), 2000);
        QCOMPARE(ini.sections().last(), QStringLiteral("s5"));
        QCOMPARE(ini.sections().at(5), QStringLiteral("S6"));
        // Setting KEY overwrites Key without adding a second key or changing its spelling.
        ini.setValue(QStringLiteral("S6"), QStringLiteral("KEY"), QStringLiteral("x"));
        QCOMPARE(ini.keys(QStringLiteral("S6")), QStringList{QStringLiteral("Key")});

        // The text written reads back into the same sections, keys and values.
        IniFile again;
        again.parse(ini.serialize());
        QCOMPARE(again.sections(), ini.sections());
        QCOMPARE(again.value(QStringLiteral("S6"), QStringLiteral("key")), QStringLiteral("x"));
        // clear drops every section, and value then returns the given default.
        again.clear();
        QVERIFY(!again.hasSection(QStringLiteral("S6")));
        QCOMPARE(again.value(QStringLiteral("S6"), QStringLiteral("key"), QStringLiteral("none")),
                 QStringLiteral("none"));
    }

    void states_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("state");
        QTest::newRow("empty") << QByteArray() << int(IniFile::State::Empty);
        // Whitespace-only content counts as Empty. A UTF-8 BOM and ';' comment lines are accepted.
        QTest::newRow("blank lines") << QByteArray("\n \n") << int(IniFile::State::Empty);
        QTest::newRow("ok with bom") << QByteArray("\xEF\xBB\xBF[S]\nk=v\n") << int(IniFile::State::Ok);
        QTest::newRow("comment") << QByteArray("; c\n[S]\nk=v\n") << int(IniFile::State::Ok);
        // A key before any section, a line without '=', or an unclosed bracket each make the state
        // Malformed.
        QTest::newRow("key before section") << QByteArray("k=v\n[S]\n") << int(IniFile::State::Malformed);
        QTest::newRow("garbage line") << QByteArray("[S]\nhello\n") << int(IniFile::State::Malformed);
        QTest::newRow("open bracket") << QByteArray("[S\nk=v\n") << int(IniFile::State::Malformed);
        // Control bytes, NUL among them, give Binary rather than Malformed.
        QTest::newRow("binary") << QByteArray("[S]\nk=\x01\x02\x00\xff", 11) << int(IniFile::State::Binary);
    }
    void states() {
        QFETCH(QByteArray, content);
        QFETCH(int, state);
        IniFile ini;
        ini.parse(content);
        QCOMPARE(int(ini.state()), state);
    }

    // A file that cannot be read as expected is copied aside, byte for byte, before it is written over.
    void damagedFileCopiedAside_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("copied");
        QTest::newRow("malformed") << QByteArray("garbage\n[S]\nk=v\n") << true;
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\x00\x00", 10) << true;
        QTest::newRow("good") << QByteArray("[S]\nk=v\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void damagedFileCopiedAside() {
        QFETCH(QByteArray, content);
        QFETCH(bool, copied);
        auto dir = qm::test::makeTempDir();
        const QString path = dir->filePath(QStringLiteral("x.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // Loading the file sets the state that decides whether save copies it aside.
        IniFile ini(path);
        ini.setPrivate(true);
        ini.setValue(QStringLiteral("N"), QStringLiteral("k"), QStringLiteral("1"));
        QVERIFY(ini.save());
        // A backup is made only for the malformed and binary contents, and it holds the original
        // bytes.
        QCOMPARE(!ini.backupPath().isEmpty(), copied);
        if (copied) {
            QFile b(ini.backupPath());
            QVERIFY(b.open(QIODevice::ReadOnly));
            QCOMPARE(b.readAll(), content);
        }
        // 0x0077 covers the group and other bits of QFileDevice::Permissions; setPrivate leaves
        // them all clear.
        QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());
        IniFile again(path);
        // A new IniFile on the same path reads the saved value, found in any letter case.
        QCOMPARE(again.value(QStringLiteral("n"), QStringLiteral("K")), QStringLiteral("1"));
        // A second save does not copy again.
        const QString first = ini.backupPath();
        QVERIFY(ini.save());
        QCOMPARE(ini.backupPath(), first);
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
