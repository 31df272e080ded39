/*
 * Builds the StartupSettings the main window starts with from the program home's Config.ini, and
 * sets the shared language state lang() along the way. load reads the grid and language settings
 * and falls back to Portuguese when no language file is stored. On the first run it picks the
 * language from the system identifier. It then calls openLanguage, which either sets built-in
 * Portuguese texts or opens the language file and reads the texts from it. Config.ini is saved
 * only when a default or first-run value was written.
 */
#include "shell/StartupSettings.h"

#include "core/IniFile.h"
#include "core/Language.h"
#include "core/ProgramHome.h"

namespace qm::shell {

namespace {

// Section of Config.ini that holds the language settings.
const QString Default = QStringLiteral("DEFAULT");

void openLanguage(StartupSettings& s) {
    core::LanguageState& l = core::lang();
    l.LanguageFile = s.LanguageFile;
    // Portuguese uses the texts written here and drops any language file held by lang(), so no
    // file of another language stays open there.
    if (l.isPortuguese()) {
        l.LanguageIni.reset();
        s.ExitQuestion = QStringLiteral("Deseja realmente sair do Quillmarsh?");
        s.ExitCaption = QStringLiteral("Sair do Quillmarsh");
        s.StatusConnectedText = QStringLiteral("Conectado");
        s.StatusNotConnectedText = QStringLiteral("Não Conectado");
        return;
    }
    // Any other language reads its texts from the file's DEFAULTSTRINGS section. The opened file
    // is kept in lang() so others can read from it too.
    l.LanguageIni = std::make_shared<core::IniFile>(s.LanguageFile);
    const QString section = QStringLiteral("DEFAULTSTRINGS");
    s.ExitQuestion = l.LanguageIni->value(section, QStringLiteral("OutMessage"));
    s.ExitCaption = l.LanguageIni->value(section, QStringLiteral("OutMessageCap"));
    s.StatusConnectedText = l.LanguageIni->value(section, QStringLiteral("StatusDatabaseC"));
    s.StatusNotConnectedText = l.LanguageIni->value(section, QStringLiteral("StatusDatabaseNC"));
}

} // namespace

StartupSettings StartupSettings::load(int systemLanguageId) {
    StartupSettings s;
    core::IniFile config(core::home::configPath());
    s.GridSkin = config.value(QStringLiteral("OPCOES_GRID"), QStringLiteral("CURRENT"));
    s.QuickFilter = config.value(QStringLiteral("OPCOES_GRID"), QStringLiteral("FILTRA_RAPIDA"));
    s.LanguageFile = config.value(Default, QStringLiteral("LanguageFile"));
    bool dirty = false;
    // No language stored: Portuguese is written back so that the next start finds it.
    if (s.LanguageFile.isEmpty()) {
        s.LanguageFile = core::LanguageState::Portuguese;
        config.setValue(Default, QStringLiteral("LanguageFile"), s.LanguageFile);
        dirty = true;
    }
    s.LanguageNumber = systemLanguageId;
    // The messages file is opened on every load, whatever the language.
    core::lang().MessagesIni = std::make_shared<core::IniFile>(core::home::messagesFile());

    // A FirstOpen VALUE of 0 marks the first run; once it is set to 1 below, later starts skip
    // this block.
    s.firstRun = config.intValue(QStringLiteral("FirstOpen"), QStringLiteral("VALUE")) == 0;
    if (s.firstRun) {
        // On the first run the language comes from the system and overrides what was read above:
        // 1046 chooses Portuguese (LanguageID 0), and any other identifier chooses English
        // (LanguageID 1).
        const bool portuguese = systemLanguageId == 1046;
        config.setValue(QStringLiteral("FirstOpen"), QStringLiteral("VALUE"), QStringLiteral("1"));
        config.setValue(Default, QStringLiteral("LanguageID"),
                        portuguese ? QStringLiteral("0") : QStringLiteral("1"));
        config.setValue(Default, QStringLiteral("LanguageFile"),
                        portuguese ? core::LanguageState::Portuguese : core::home::englishLanguageFile());
        // Read back from config so that s matches what will be saved; an empty value still falls
        // back to Portuguese.
        s.LanguageFile = config.value(Default, QStringLiteral("LanguageFile"));
        if (s.LanguageFile.isEmpty())
            s.LanguageFile = core::LanguageState::Portuguese;
        dirty = true;
    }
    openLanguage(s);
    // A 1046 system with an English file chosen gets 1047 instead, so the language number follows
    // the file rather than the system.
    if (s.LanguageNumber == 1046 && s.LanguageFile.contains(QStringLiteral("en_us")))
        s.LanguageNumber = 1047;
    core::lang().LanguageNumber = s.LanguageNumber;
    // config is written once, and only if a default or first-run value was set above.
    if (dirty)
        config.save();
    // The backup path is read whether or not anything was saved.
    s.configBackup = config.backupPath();
    return s;
}

} // namespace qm::shell
