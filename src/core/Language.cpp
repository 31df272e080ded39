/*
 * Answers the run's translated texts and numbered messages from one shared LanguageState, and
 * picks a Windows language identifier for a locale, which an environment variable can override.
 */
#include "core/Language.h"

#include <QHash>

namespace qm::core {

// With a language file loaded, the fallback is empty, so a key the file lacks gives an empty text,
// not the Portuguese one.
QString LanguageState::text(const QString& section, const QString& key, const QString& portuguese) const {
    if (isPortuguese() || !LanguageIni)
        return portuguese;
    return LanguageIni->value(section, key);
}

// The key is built from two numbers: LanguageNumber 1046 and message 12 look up "1046_12".
QString LanguageState::ReadMessage(int number) const {
    if (!MessagesIni)
        return {};
    return MessagesIni->value(QStringLiteral("MESSAGES"),
                              QString::number(LanguageNumber) + u'_' + QString::number(number));
}

// One instance, created on the first call and shared by every caller.
LanguageState& lang() {
    static LanguageState state;
    return state;
}

int languageIdForLocale(const QLocale& locale) {
    // Language and territory first, then the language's primary identifier.
    static const QHash<QString, int> exact = {
        {QStringLiteral("pt_BR"), 1046}, {QStringLiteral("pt_PT"), 2070}, {QStringLiteral("en_US"), 1033},
        {QStringLiteral("en_GB"), 2057}, {QStringLiteral("en_AU"), 3081}, {QStringLiteral("en_CA"), 4105},
        {QStringLiteral("es_ES"), 3082}, {QStringLiteral("es_MX"), 2058}, {QStringLiteral("es_AR"), 11274},
        {QStringLiteral("fr_FR"), 1036}, {QStringLiteral("fr_CA"), 3084}, {QStringLiteral("de_DE"), 1031},
        {QStringLiteral("de_AT"), 3079}, {QStringLiteral("de_CH"), 2055}, {QStringLiteral("it_IT"), 1040},
        {QStringLiteral("nl_NL"), 1043}, {QStringLiteral("ru_RU"), 1049}, {QStringLiteral("pl_PL"), 1045},
        {QStringLiteral("cs_CZ"), 1029}, {QStringLiteral("ja_JP"), 1041}, {QStringLiteral("zh_CN"), 2052},
        {QStringLiteral("zh_TW"), 1028}, {QStringLiteral("ko_KR"), 1042}, {QStringLiteral("tr_TR"), 1055},
        {QStringLiteral("sv_SE"), 1053}, {QStringLiteral("da_DK"), 1030}, {QStringLiteral("fi_FI"), 1035},
        {QStringLiteral("nb_NO"), 1044}, {QStringLiteral("hu_HU"), 1038}, {QStringLiteral("uk_UA"), 1058},
    };
    static const QHash<QString, int> primary = {
        {QStringLiteral("pt"), 1046}, {QStringLiteral("en"), 1033}, {QStringLiteral("es"), 3082},
        {QStringLiteral("fr"), 1036}, {QStringLiteral("de"), 1031}, {QStringLiteral("it"), 1040},
        {QStringLiteral("nl"), 1043}, {QStringLiteral("ru"), 1049}, {QStringLiteral("pl"), 1045},
        {QStringLiteral("cs"), 1029}, {QStringLiteral("ja"), 1041}, {QStringLiteral("zh"), 2052},
        {QStringLiteral("ko"), 1042}, {QStringLiteral("tr"), 1055}, {QStringLiteral("sv"), 1053},
        {QStringLiteral("da"), 1030}, {QStringLiteral("fi"), 1035}, {QStringLiteral("nb"), 1044},
        {QStringLiteral("hu"), 1038}, {QStringLiteral("uk"), 1058},
    };
    const QString name = locale.name(); // "pt_BR"
    // A full name such as "pt_BR" is looked up first.
    if (auto it = exact.constFind(name); it != exact.constEnd())
        return *it;
    // Otherwise the language part alone is looked up: "pt_AO" is not listed, so "pt" gives 1046.
    if (auto it = primary.constFind(name.section(u'_', 0, 0)); it != primary.constEnd())
        return *it;
    // Any language in neither table gets 1033.
    return 1033;
}

int systemLanguageId() {
    bool ok = false;
    // A value that is not a number, or that is zero or negative, is ignored, and the system locale
    // decides.
    const int forced = qEnvironmentVariableIntValue("QM_LANGUAGE_ID", &ok);
    if (ok && forced > 0)
        return forced;
    return languageIdForLocale(QLocale::system());
}

} // namespace qm::core
