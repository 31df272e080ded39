#pragma once

#include <QString>

namespace qm::shell {

// The settings the main window reads from "Config.ini" when it is created, with the first-run choice
// of language and the texts of the exit question and the status bar.
struct StartupSettings {
    QString GridSkin;
    QString QuickFilter;
    QString LanguageFile;
    int LanguageNumber = 0;
    bool firstRun = false;
    QString ExitQuestion;
    QString ExitCaption;
    QString StatusConnectedText;
    QString StatusNotConnectedText;
    // Where a damaged "Config.ini" was copied before it was written over (empty when it was not).
    QString configBackup;

    // Reads (and on the first run writes) "Config.ini" of the program home, opens the language and
    // messages files into lang(), and returns the values. systemLanguageId is the user's language
    // identifier (pt_BR 1046).
    static StartupSettings load(int systemLanguageId);
};

} // namespace qm::shell
