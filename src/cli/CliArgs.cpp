/*
 * Splits a subcommand's words into positional arguments and a multimap of options, then derives
 * connection settings from them: the user, the password (option, file or environment), both
 * databases of a two-database command, and a script file's bytes. parse runs first, and the other
 * functions only read the CliArgs it returns. An option may repeat, so value() gives its first
 * occurrence and values() gives all of them in command-line order.
 */
#include "cli/CliArgs.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace qm::cli {

std::optional<CliArgs> CliArgs::parse(const QStringList& words, const QStringList& valueOptions,
                                      const QStringList& flagOptions, QString& error) {
    CliArgs args;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        // A lone "--" is kept as a positional word and does not end option parsing: "db -- --user
        // x" gives the positional words db and --, and user set to x.
        if (!word.startsWith(QLatin1String("--")) || word == QLatin1String("--")) {
            args.positional << word;
            continue;
        }
        // "--user=x" is looked up under the name "user=x" and fails as unknown; a value must be
        // the next word.
        const QString name = word.mid(2);
        if (flagOptions.contains(name)) {
            // A flag stores an empty value, so has() is the only test that means anything for it.
            args.options.emplace(name, QString());
        } else if (valueOptions.contains(name)) {
            if (i + 1 >= words.size()) {
                error = QStringLiteral("option --%1 needs a value").arg(name);
                return std::nullopt;
            }
            // The next word is taken even when it starts with "--": "--user --commit" sets user to
            // "--commit".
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
    // find returns the first of several equal keys, which in a multimap is the first inserted, so
    // a repeated option yields its first value.
    return it == options.end() ? fallback : it->second;
}

QStringList CliArgs::values(const QString& name) const {
    QStringList list;
    // Equal keys keep their insertion order, so the list follows the command line.
    const auto [first, last] = options.equal_range(name);
    for (auto it = first; it != last; ++it)
        list << it->second;
    return list;
}

QString defaultUser(const CliArgs& args, const QString& option) {
    // An option given with an empty value is kept as empty; only an unset or empty ISC_USER falls
    // back to SYSDBA.
    if (args.has(option))
        return args.value(option);
    const QString env = qEnvironmentVariable("ISC_USER");
    return env.isEmpty() ? QStringLiteral("SYSDBA") : env;
}

const char* const EnvironmentUsage =
    "  Credentials: --user, else ISC_USER, else SYSDBA; --password-file FILE (its first line), else\n"
    "  ISC_PASSWORD, else none. A password given with --password can be read by every local user (in\n"
    "  /proc/PID/cmdline and the process list): prefer --password-file or ISC_PASSWORD.\n";

bool passwordGiven(const CliArgs& args, const QString& option) {
    // Either form counts, so "--target-password-file" alone makes the target password given.
    return args.has(option) || args.has(option + QStringLiteral("-file"));
}

bool readPassword(const CliArgs& args, QString& password, QString& error, const QString& option) {
    const QString fileOption = option + QStringLiteral("-file");
    if (args.has(option) && args.has(fileOption)) {
        error = QStringLiteral("--%1 and --%2 exclude each other").arg(option, fileOption);
        return false;
    }
    if (args.has(option)) {
        // The static flag is shared by every option, so when readTwoDatabases reads both
        // --password and --target-password, only the first one read is warned about.
        static bool warned = false;
        if (!warned) {
            warned = true;
            std::fprintf(stderr,
                         "quillmarsh-cli: warning: a password given with --%s is visible to every "
                         "local user; use --%s or ISC_PASSWORD instead\n",
                         qPrintable(option), qPrintable(fileOption));
        }
        password = args.value(option);
        return true;
    }
    if (args.has(fileOption)) {
        const QString name = args.value(fileOption);
        QFile file(name);
        // Each condition is checked apart from the open, so the error names the cause: missing, a
        // folder, or the open's own error text.
        if (!QFileInfo::exists(name) || QFileInfo(name).isDir() || !file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read the password file %1: %2")
                        .arg(name, !QFileInfo::exists(name)  ? QStringLiteral("it does not exist")
                                   : QFileInfo(name).isDir() ? QStringLiteral("it is a folder")
                                                             : file.errorString());
            return false;
        }
        // The first line, without its line break.
        QByteArray line = file.readLine(1 << 16);
        // Any run of trailing "\n" and "\r" goes, so "\n", "\r\n" and no final break give the same
        // password; spaces and tabs stay part of it.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        password = QString::fromUtf8(line);
        return true;
    }
    // With neither form this never fails; an unset ISC_PASSWORD gives an empty password.
    password = qEnvironmentVariable("ISC_PASSWORD");
    return true;
}

const QStringList TwoDatabaseOptions = {"user",        "password",        "password-file",       "client",
                                        "target-user", "target-password", "target-password-file"};

bool readTwoDatabases(const CliArgs& args, const QString& masterPath, const QString& targetPath,
                      TwoDatabases& databases, QString& error) {
    const QString targetOption = QStringLiteral("target-password");
    QString password;
    QString targetPassword;
    // The target password is read only when one of its forms is given, and an error from either
    // read stops the function before anything is filled in.
    if (!readPassword(args, password, error) ||
        (passwordGiven(args, targetOption) && !readPassword(args, targetPassword, error, targetOption)))
        return false;
    databases.master.databasePath = masterPath;
    databases.master.userName = defaultUser(args);
    databases.master.password = password;
    databases.master.clientLibrary = args.value(QStringLiteral("client"));
    // Copying the master first gives the target the master's user, password and client library.
    // Only the path, and the user and password when given, are replaced, so "--user A
    // --target-user B" gives two users with one shared password.
    databases.target = databases.master;
    databases.target.databasePath = targetPath;
    if (args.has(QStringLiteral("target-user")))
        databases.target.userName = args.value(QStringLiteral("target-user"));
    if (passwordGiven(args, targetOption))
        databases.target.password = targetPassword;
    return true;
}

bool readScriptFile(const QString& name, QByteArray& bytes, QString& error) {
    QFile file;
    if (name == QLatin1String("-")) {
        // "-" reads standard input through its C stream, which also takes piped input.
        if (!file.open(stdin, QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read standard input: ") + file.errorString();
            return false;
        }
    } else {
        const QFileInfo info(name);
        if (!info.exists()) {
            error = QStringLiteral("File not found: ") + name;
            return false;
        }
        file.setFileName(name);
        if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read %1: %2")
                        .arg(name, info.isDir() ? QStringLiteral("it is a folder") : file.errorString());
            return false;
        }
    }
    bytes = file.readAll();
    // A read that fails midway shows only in error(), so partial bytes are refused here instead of
    // being returned as the script.
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("cannot read %1: %2").arg(name, file.errorString());
        return false;
    }
    return true;
}

} // namespace qm::cli
