#include "cli/CliArgs.h"

namespace qm::cli {

std::optional<CliArgs> CliArgs::parse(const QStringList& words, const QStringList& valueOptions,
                                      const QStringList& flagOptions, QString& error) {
    CliArgs args;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        if (!word.startsWith(QLatin1String("--")) || word == QLatin1String("--")) {
            args.positional << word;
            continue;
        }
        const QString name = word.mid(2);
        if (flagOptions.contains(name)) {
            args.options.emplace(name, QString());
        } else if (valueOptions.contains(name)) {
            if (i + 1 >= words.size()) {
                error = QStringLiteral("option --%1 needs a value").arg(name);
                return std::nullopt;
            }
            args.options.emplace(name, words[++i]);
        } else {
            error = QStringLiteral("unknown option %1").arg(word);
            return std::nullopt;
        }
    }
    return args;
}

QString CliArgs::value(const QString& name, const QString& fallback) const {
    const auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
}

QStringList CliArgs::values(const QString& name) const {
    QStringList list;
    const auto [first, last] = options.equal_range(name);
    for (auto it = first; it != last; ++it)
        list << it->second;
    return list;
}

QString defaultUser(const CliArgs& args, const QString& option) {
    if (args.has(option))
        return args.value(option);
    const QString env = qEnvironmentVariable("ISC_USER");
    return env.isEmpty() ? QStringLiteral("SYSDBA") : env;
}

QString defaultPassword(const CliArgs& args, const QString& option) {
    if (args.has(option))
        return args.value(option);
    return qEnvironmentVariable("ISC_PASSWORD");
}

} // namespace qm::cli
