#pragma once

#include "core/IniFile.h"

#include <QString>
#include <QStringList>

namespace qm::options {

// The values the environment options dialog edits in "Config.ini".
struct EnvironmentSettings {
    int languageIndex = 1; // 0 "Portuguese - BR", 1 "English - US"
    bool associateGdb = false;
    bool associateFdb = false;
    bool quickFilter = false;
    QString gridLook; // a name of gridLooks(), or empty when the file names none we know

    // Reads the dialog's values; a missing LanguageID keeps index 1.
    static EnvironmentSettings read(const core::IniFile& config);
    // Writes LanguageID, LanguageFile ("Portuguese", or the full path of the English language file),
    // GDB, FDB, FILTRA_RAPIDA and CURRENT.
    void write(core::IniFile& config) const;
    QString languageFile() const;
};

// The grid looks the program paints, as the options list shows them; "Normal" is the native look.
const QStringList& gridLooks();
// The look a stored grid-look name is painted with: itself when listed, else the listed look it maps
// to (the other names of the classic list, e.g. "Office2010Blue" is "Blue"); empty when unknown.
// Names compare without regard to case.
QString gridLookFor(const QString& storedName);
// The colours of a look as RGB numbers: window/base, alternate rows, text, header, header text,
// selection. All 0 for "Normal" and unknown names (the native look).
struct GridLookColours {
    unsigned base = 0, alternate = 0, text = 0, header = 0, headerText = 0, highlight = 0;
    bool native() const { return base == 0 && text == 0 && header == 0; }
};
GridLookColours gridLookColours(const QString& look);

// Makes the language file the one of the run now: windows opened from now on are translated with it
// (and numbered messages follow it).
void useLanguageNow(const QString& languageFile);

} // namespace qm::options
