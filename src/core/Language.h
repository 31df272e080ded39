#pragma once

#include "core/IniFile.h"

#include <QLocale>
#include <QString>
#include <memory>

namespace qm::core {

// The language state of the run: which language file is in use, the open language and messages files
// and the number that prefixes message keys. The main window fills it at start; every window reads it
// (through lang()) when it is created.
struct LanguageState {
    static inline const QString Portuguese = QStringLiteral("Portuguese");

    QString LanguageFile = Portuguese;
    std::shared_ptr<IniFile> LanguageIni; // null while LanguageFile is "Portuguese"
    std::shared_ptr<IniFile> MessagesIni;
    int LanguageNumber = 1046;

    bool isPortuguese() const { return LanguageFile == Portuguese; }
    // A text of the language file; the Portuguese text when the built-in language is in use.
    QString text(const QString& section, const QString& key, const QString& portuguese) const;
    // The value of LanguageNumber + "_" + number in section MESSAGES of the messages file; empty when
    // missing.
    QString ReadMessage(int number) const;
};

LanguageState& lang();

// The Windows language identifier of a locale (pt_BR 1046, en_US 1033, ...); 1033 for a language
// without a known identifier. The QM_LANGUAGE_ID environment variable, when set, overrides it.
int languageIdForLocale(const QLocale& locale);
int systemLanguageId();

} // namespace qm::core
