#pragma once

#include "core/ConnectionValues.h"

#include <QByteArray>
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

// The options of a command that reads two databases, a master and a target: the user, password and
// client library of the master, and the target's own user and password (else the master's).
extern const QStringList TwoDatabaseOptions;
struct TwoDatabases {
    core::ConnectionValues master;
    core::ConnectionValues target;
};
// The two databases from the paths and the options; false with the reason when a password cannot be read.
bool readTwoDatabases(const CliArgs& args, const QString& masterPath, const QString& targetPath,
                      TwoDatabases& databases, QString& error);

// A script file's bytes: a file of any kind (a pipe, /dev/stdin) or standard input for "-". False with
// the reason ("File not found: NAME", "cannot read NAME: why") when it cannot be read.
bool readScriptFile(const QString& name, QByteArray& bytes, QString& error);

// What the environment supplies, for the usage texts.
extern const char* const EnvironmentUsage;

} // namespace qm::cli
