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

// The user as Firebird's own tools pick it: the option, else ISC_USER, else SYSDBA.
QString defaultUser(const CliArgs& args, const QString& option = QStringLiteral("user"));

// True when the password option or its file option ("--password-file") is given.
bool passwordGiven(const CliArgs& args, const QString& option = QStringLiteral("password"));
// The password: the option's value (and once per run a warning on standard error that a password on the
// command line is visible to every local user), else the first line of the file the option's "-file"
// form names, else ISC_PASSWORD, else none. False with the reason when both forms are given or the
// file cannot be read.
bool readPassword(const CliArgs& args, QString& password, QString& error,
                  const QString& option = QStringLiteral("password"));

// What the environment supplies, for the usage texts.
extern const char* const EnvironmentUsage;

} // namespace qm::cli
