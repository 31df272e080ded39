#pragma once

#include <QString>

namespace qm::core {

// Where the grid reads the program's settings and messages. The windows hand it the program's own INI
// and messages files; tests hand it a table.
class GridEnvironment {
public:
    virtual ~GridEnvironment() = default;
    // A value of the settings file ("Config.ini"), empty when absent.
    virtual QString setting(const QString& section, const QString& key) const = 0;
    // A numbered message of the messages file in the current language, empty when absent.
    virtual QString message(int number) const = 0;
};

// The filter row is shown when [OPCOES_GRID] FILTRA_RAPIDA is "True".
inline bool gridFilterRowShown(const GridEnvironment* env) {
    return env && env->setting(QStringLiteral("OPCOES_GRID"), QStringLiteral("FILTRA_RAPIDA")) ==
                      QLatin1String("True");
}

// The hint of the filter row's cells: message 4.
inline QString gridFilterRowHint(const GridEnvironment* env) {
    return env ? env->message(4) : QString();
}

} // namespace qm::core
