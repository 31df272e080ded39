/*
 * Checks StartupSettings::load, which reads the settings file under the program home and picks a
 * language from it or from the system language id it is given. It then fills the startup texts,
 * writes the chosen values back and sets up the global language object. init gives every test a
 * fresh temporary home, so each one starts without a settings file. The data directory points at
 * the source tree so that the English language file can be found. The tests cover first runs, a
 * saved language choice, grid options, damaged settings files and the mapping from locale to id.
 */
#include "core/IniFile.h"
#include "core/Language.h"
#include "core/ProgramHome.h"
#include "shell/StartupSettings.h"

#include "support/TestDb.h"

#include <QtTest>

using namespace qm;
using namespace qm::shell;

// This member keeps the temporary home alive for the whole test; reassigning it in the next init
// destroys the previous directory.
class TestStartupSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_home;

    // Reads back what load wrote, so the tests check the persisted values and not only the
    // returned struct.
    core::IniFile config() const { return core::IniFile(core::home::configPath()); }
    // Replaces the settings file with raw bytes, which lets tests plant malformed or binary
    // content.
    void writeConfig(const QByteArray& data) {
        QFile f(core::home::configPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

private slots:
    // Runs before every test function, so no test sees a settings file or home left by another.
    void init() {
        m_home = test::makeTempDir();
        core::home::setHome(m_home->path());
        core::home::setDataDir(QStringLiteral(QM_SOURCE_DIR));
    }

    void firstRunBrazilianPortuguese() {
        // 1046 is the pt_BR id from languageIds. A first run with it selects the built-in
        // Portuguese, stored as LanguageID 0 with no language ini loaded.
        const StartupSettings s = StartupSettings::load(1046);
        QVERIFY(s.firstRun);
        QCOMPARE(s.LanguageFile, QStringLiteral("Portuguese"));
        QCOMPARE(s.LanguageNumber, 1046);
        QCOMPARE(s.ExitQuestion, QStringLiteral("Deseja realmente sair do Quillmarsh?"));
        QCOMPARE(s.StatusNotConnectedText, QStringLiteral("Não Conectado"));
        const core::IniFile c = config();
        QCOMPARE(c.value("FirstOpen", "VALUE"), QStringLiteral("1"));
        QCOMPARE(c.value("DEFAULT", "LanguageID"), QStringLiteral("0"));
        QCOMPARE(c.value("DEFAULT", "LanguageFile"), QStringLiteral("Portuguese"));
        QVERIFY(core::lang().isPortuguese());
        QVERIFY(!core::lang().LanguageIni);
        QVERIFY(core::lang().ReadMessage(1).startsWith(QStringLiteral("Não é possível")));
        // The second start is no first run.
        QVERIFY(!StartupSettings::load(1046).firstRun);
    }

    void firstRunOtherLanguage() {
        // 1031, the de_DE id, is not Portuguese, so load falls back to the English file and stores
        // LanguageID 1.
        const StartupSettings s = StartupSettings::load(1031);
        QVERIFY(s.firstRun);
        QCOMPARE(s.LanguageFile, core::home::englishLanguageFile());
        QVERIFY(s.LanguageFile.endsWith(QStringLiteral("/Languages/en_us.ini")));
        QCOMPARE(s.LanguageNumber, 1031);
        QCOMPARE(s.ExitQuestion, QStringLiteral("Do you really want to quit Quillmarsh?"));
        QCOMPARE(s.StatusConnectedText, QStringLiteral("Connected"));
        const core::IniFile c = config();
        QCOMPARE(c.value("DEFAULT", "LanguageID"), QStringLiteral("1"));
        QCOMPARE(c.value("DEFAULT", "LanguageFile"), core::home::englishLanguageFile());
        QVERIFY(core::lang().LanguageIni);
        // The third argument is the Portuguese default, and it is replaced by the English file's
        // entry.
        QCOMPARE(core::lang().text("NODES", "Dominios", "Domínios"), QStringLiteral("Domains"));
    }

    // English chosen on a Brazilian-Portuguese system: message keys begin with 1047.
    void englishOnPortugueseSystem() {
        // A FirstOpen VALUE of 1 marks this start as not the first run.
        writeConfig(QStringLiteral("[DEFAULT]\nLanguageFile=%1\n[FirstOpen]\nVALUE=1\n")
                        .arg(core::home::englishLanguageFile())
                        .toUtf8());
        const StartupSettings s = StartupSettings::load(1046);
        QVERIFY(!s.firstRun);
        QCOMPARE(s.LanguageNumber, 1047);
        QCOMPARE(core::lang().ReadMessage(4), QStringLiteral("Click here to define a filter"));
        // A message key with no entry gives an empty string.
        QCOMPARE(core::lang().ReadMessage(99), QString());
    }

    void gridSettingsAndEmptyLanguage() {
        // The adjacent literals join into FILTRA_RAPIDA. An empty LanguageFile is treated as
        // Portuguese and written back that way.
        writeConfig("[DEFAULT]\nLanguageFile=\n[FirstOpen]\nVALUE=1\n[OPCOES_GRID]\nCURRENT=Normal\nFILTRA_"
                    "RAPIDA=True\n");
        // Even with the en_US id 1033, the empty language entry still yields Portuguese, not
        // English.
        const StartupSettings s = StartupSettings::load(1033);
        QCOMPARE(s.GridSkin, QStringLiteral("Normal"));
        QCOMPARE(s.QuickFilter, QStringLiteral("True"));
        QCOMPARE(s.LanguageFile, QStringLiteral("Portuguese"));
        QCOMPARE(config().value("DEFAULT", "LanguageFile"), QStringLiteral("Portuguese"));
    }

    // A damaged settings file never stops the start and is kept aside before it is rewritten.
    void damagedConfig_data() {
        QTest::addColumn<QByteArray>("content");
        // The explicit length of 6 keeps the NUL byte, which would otherwise end the literal.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\x03\xff\xfe", 6);
        QTest::newRow("malformed") << QByteArray("this is not\nan ini [file\n");
    }
    void damagedConfig() {
        QFETCH(QByteArray, content);
        writeConfig(content);
        // The unreadable file must count as a first run. Its original bytes must be copied to
        // configBackup, and a fresh file must be written that IniFile reads with state Ok.
        const StartupSettings s = StartupSettings::load(1046);
        QVERIFY(s.firstRun);
        QVERIFY(!s.configBackup.isEmpty());
        QFile aside(s.configBackup);
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), content);
        QCOMPARE(config().state(), core::IniFile::State::Ok);
    }

    void languageIds_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("id");
        QTest::newRow("pt_BR") << "pt_BR" << 1046;
        QTest::newRow("pt_PT") << "pt_PT" << 2070;
        QTest::newRow("en_US") << "en_US" << 1033;
        QTest::newRow("de_DE") << "de_DE" << 1031;
        // The C locale maps to the same id as en_US.
        QTest::newRow("C") << "C" << 1033;
    }
    void languageIds() {
        QFETCH(QString, locale);
        QFETCH(int, id);
        QCOMPARE(core::languageIdForLocale(QLocale(locale)), id);
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestStartupSettings)
#include "tst_startupsettings.moc"
