#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace qm::cli {

// The words of one command: positional arguments and "--name value" options ("--flag" alone for the
// names listed as flags). Unknown options or missing values make parse() fail with a reason.
struct CliArgs {
    QStringList positional;
    std::multimap<QString, QString> options;

    static std::optional<CliArgs> parse(const QStringList& words, const QStringList& valueOptions,
                                        const QStringList& flagOptions, QString& error);
    QString value(const QString& name, const QString& fallback = {}) const;
    QStringList values(const QString& name) const;
    bool has(const QString& name) const { return options.count(name) > 0; }
};

// The user and password as Firebird's own tools pick them: the option, else ISC_USER / ISC_PASSWORD,
// else SYSDBA and no password.
QString defaultUser(const CliArgs& args, const QString& option = QStringLiteral("user"));
QString defaultPassword(const CliArgs& args, const QString& option = QStringLiteral("password"));

} // namespace qm::cli
