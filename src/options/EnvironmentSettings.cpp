/*
 * Carries the environment options between their INI sections and an EnvironmentSettings value, and
 * resolves stored grid-look names into the looks and colours the program paints. read and write
 * use the same section and key names; booleans are written as "True" or "False" and read back as
 * true only on an exact "True". Stored look names pass through gridLookFor, which tries the listed
 * looks first and then the classic names of mappedLooks. useLanguageNow switches the shared
 * language state of the running program to another language file.
 */
#include "options/EnvironmentSettings.h"

#include "core/Language.h"
#include "core/ProgramHome.h"

#include <map>

namespace qm::options {

namespace {

const QString Default = QStringLiteral("DEFAULT");
const QString Associations = QStringLiteral("ASSOCIATIONS");
const QString GridOptions = QStringLiteral("OPCOES_GRID");

// These are the only spellings read accepts as true, so a hand-edited "true" or "1" reads as
// false.
QString boolText(bool on) {
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// The classic look names the program does not paint, and the painted look each is shown with.
const std::map<QString, QString>& mappedLooks() {
    // Built once, on first use. The keys are all lower case because gridLookFor lowercases the
    // stored name before the lookup, so the match ignores case.
    static const std::map<QString, QString> map = {
        {QStringLiteral("darkroom"), QStringLiteral("Black")},
        {QStringLiteral("darkside"), QStringLiteral("Black")},
        {QStringLiteral("office2007black"), QStringLiteral("Black")},
        {QStringLiteral("office2010black"), QStringLiteral("Black")},
        {QStringLiteral("glassoceans"), QStringLiteral("Blue")},
        {QStringLiteral("imaginary"), QStringLiteral("Blue")},
        {QStringLiteral("liquidsky"), QStringLiteral("Blue")},
        {QStringLiteral("londonliquidsky"), QStringLiteral("Blue")},
        {QStringLiteral("office2007blue"), QStringLiteral("Blue")},
        {QStringLiteral("office2010blue"), QStringLiteral("Blue")},
        {QStringLiteral("seven"), QStringLiteral("Blue")},
        {QStringLiteral("xmas2008blue"), QStringLiteral("Blue")},
        {QStringLiteral("coffe"), QStringLiteral("Caramel")},
        {QStringLiteral("office2007silver"), QStringLiteral("Silver")},
        {QStringLiteral("office2010silver"), QStringLiteral("Silver")},
        {QStringLiteral("sharp"), QStringLiteral("Silver")},
        {QStringLiteral("stardust"), QStringLiteral("Silver")},
        {QStringLiteral("moneytwins"), QStringLiteral("Office2007Green")},
        {QStringLiteral("sprintime"), QStringLiteral("Office2007Green")},
        {QStringLiteral("summer2008"), QStringLiteral("Office2007Green")},
        {QStringLiteral("lilian"), QStringLiteral("Office2007Pink")},
        {QStringLiteral("valentine"), QStringLiteral("Office2007Pink")},
        {QStringLiteral("goffy"), QStringLiteral("Normal")},
        {QStringLiteral("userskin"), QStringLiteral("Normal")},
    };
    return map;
}

} // namespace

EnvironmentSettings EnvironmentSettings::read(const core::IniFile& config) {
    EnvironmentSettings s;
    // When an id is present, only text that reads as the number 0 gives index 0. Since toInt
    // returns 0 when it fails, "0" and non-numeric text such as "pt" both give 0, while "2" gives
    // 1.
    const QString id = config.value(Default, QStringLiteral("LanguageID"));
    if (!id.isEmpty())
        s.languageIndex = id.toInt() == 0 ? 0 : 1;
    s.associateGdb = config.value(Associations, QStringLiteral("GDB")) == QLatin1String("True");
    s.associateFdb = config.value(Associations, QStringLiteral("FDB")) == QLatin1String("True");
    s.quickFilter = config.value(GridOptions, QStringLiteral("FILTRA_RAPIDA")) == QLatin1String("True");
    s.gridLook = gridLookFor(config.value(GridOptions, QStringLiteral("CURRENT")));
    return s;
}

QString EnvironmentSettings::languageFile() const {
    // Only index 0 is Portuguese; any other value, not just 1, gives the English file from the
    // program home.
    return languageIndex == 0 ? core::LanguageState::Portuguese : core::home::englishLanguageFile();
}

void EnvironmentSettings::write(core::IniFile& config) const {
    config.setValue(Default, QStringLiteral("LanguageID"), QString::number(languageIndex));
    config.setValue(Default, QStringLiteral("LanguageFile"), languageFile());
    config.setValue(Associations, QStringLiteral("GDB"), boolText(associateGdb));
    config.setValue(Associations, QStringLiteral("FDB"), boolText(associateFdb));
    config.setValue(GridOptions, QStringLiteral("FILTRA_RAPIDA"), boolText(quickFilter));
    config.setValue(GridOptions, QStringLiteral("CURRENT"), gridLook);
}

// This order is the order of the dialog's look list. "Normal" must stay first, because the dialog
// treats index 0, and no selection, as the native look.
const QStringList& gridLooks() {
    static const QStringList looks = {
        QStringLiteral("Normal"),  QStringLiteral("Black"),           QStringLiteral("Blue"),
        QStringLiteral("Caramel"), QStringLiteral("Office2007Green"), QStringLiteral("Office2007Pink"),
        QStringLiteral("Pumpkin"), QStringLiteral("Silver")};
    return looks;
}

QString gridLookFor(const QString& storedName) {
    // A listed name is tried first, ignoring case, and the listed spelling is returned: "BLUE"
    // gives "Blue". Only then are the classic names tried: "Office2010Blue" is lowercased to
    // "office2010blue" and gives "Blue". A name found in neither gives an empty string.
    for (const QString& look : gridLooks())
        if (look.compare(storedName, Qt::CaseInsensitive) == 0)
            return look;
    const auto it = mappedLooks().find(storedName.toLower());
    return it == mappedLooks().end() ? QString() : it->second;
}

GridLookColours gridLookColours(const QString& look) {
    // Resolving through gridLookFor lets a classic name, in any case, pick the same colours as its
    // listed look. "Normal" and unknown names fall through to the all-zero value, which native()
    // reports as the native look.
    const QString name = gridLookFor(look);
    if (name == QLatin1String("Black"))
        return {0x2b2b2b, 0x353535, 0xe0e0e0, 0x1e1e1e, 0xf0f0f0, 0x4a6984};
    if (name == QLatin1String("Blue"))
        return {0xf3f8fe, 0xe1ecfa, 0x15283c, 0xbcd3f0, 0x15283c, 0x3d7fcf};
    if (name == QLatin1String("Caramel"))
        return {0xfbf5ea, 0xf1e4cc, 0x3b2a14, 0xd9b98a, 0x3b2a14, 0xb07a35};
    if (name == QLatin1String("Office2007Green"))
        return {0xf3faf2, 0xe0f0dc, 0x1d3a1a, 0xb8dbb0, 0x1d3a1a, 0x4c9a41};
    if (name == QLatin1String("Office2007Pink"))
        return {0xfdf4f8, 0xf8e1ec, 0x4a1a30, 0xefc0d6, 0x4a1a30, 0xc9568c};
    if (name == QLatin1String("Pumpkin"))
        return {0xfff7ee, 0xffe8cc, 0x42240a, 0xf5b46b, 0x42240a, 0xe07b14};
    if (name == QLatin1String("Silver"))
        return {0xfafafa, 0xececec, 0x202020, 0xd0d3d8, 0x202020, 0x7d8694};
    return {};
}

void useLanguageNow(const QString& languageFile) {
    core::LanguageState& l = core::lang();
    // LanguageFile is set before isPortuguese is asked. For Portuguese no language INI is kept;
    // any other file is opened as a new IniFile shared through the language state.
    l.LanguageFile = languageFile;
    if (l.isPortuguese())
        l.LanguageIni.reset();
    else
        l.LanguageIni = std::make_shared<core::IniFile>(languageFile);
    // Portuguese users reading the English file get the English messages, numbered 1047.
    int number = core::systemLanguageId();
    // The test looks at the path text only, so any file whose name holds "en_us" counts, whatever
    // its content.
    if (number == 1046 && languageFile.contains(QStringLiteral("en_us")))
        number = 1047;
    l.LanguageNumber = number;
}

} // namespace qm::options
