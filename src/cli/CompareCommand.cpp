/*
 * Runs the compare subcommand. It parses the words, reads each database's structure with
 * TIBDBExtract for the chosen object kinds, and lets TDBComparer find the differences.
 * TCustomSQLExec renders them into a script with CRLF line ends on standard output. The script
 * then goes to verifyScript, or the exit code says whether differences exist. Both structures live
 * on runCompare's stack and are passed to the comparer as pointers, so they must be read
 * completely before Compare runs.
 */
#include "cli/CompareCommand.h"

#include "cli/CliArgs.h"
#include "cli/Output.h"
#include "cli/VerifyCommand.h"
#include "comparer/TCustomSQLExec.h"
#include "comparer/TDBComparer.h"
#include "comparer/TIBDBExtract.h"

#include <QElapsedTimer>
#include <cstdio>

namespace qm::cli {

const char* const CompareUsage =
    "  quillmarsh-cli compare MASTER TARGET [--user U] [--password-file FILE | --password P] [--client LIB]\n"
    "                 [--target-user U] [--target-password-file FILE | --target-password P]\n"
    "                 [--without KIND ...] [--commit] [--verify]\n"
    "      Writes the script that turns TARGET's structure into MASTER's to standard output.\n"
    "      KIND is an object kind such as coGrant or coDescription. Exit code 0: nothing differs,\n"
    "      3: something differs (the script holds statements, or comments on what it cannot change),\n"
    "      1: an error. --verify then proves the script on a copy of TARGET (see verify): exit code 0\n"
    "      when it applies cleanly and nothing remains, 4 when it does not (the report on standard\n"
    "      error).\n";

namespace {

// Every argument error ends with exit code 2; an empty reason prints as "wrong arguments".
int usage(const QString& error) {
    std::fprintf(stderr, "%s\nusage:\n%s",
                 qPrintable(error.isEmpty() ? QStringLiteral("wrong arguments") : error), CompareUsage);
    return 2;
}

bool readStructure(const comparer::TConnectionOptions& connection, const comparer::TCompareObjects& kinds,
                   comparer::TDBStructure& structure, qint64& elapsed) {
    QElapsedTimer timer;
    timer.start();
    comparer::TIBDBExtract reader;
    reader.Connection = connection;
    reader.DBStructure = &structure;
    reader.ObjectSet = kinds;
    reader.ShowFullLog = false;
    // An error reported through the callback fails the read even when Extract itself returns true.
    bool failed = false;
    reader.OnErrorMessage = [&](const QString& text) {
        // A column whose domain was left out of the read is reported but read all the same.
        if (!text.startsWith(QLatin1String("Domain: ")))
            failed = true;
        std::fprintf(stderr, "%s: %s\n", qPrintable(connection.DatabaseName), text.toUtf8().constData());
    };
    const bool ok = reader.Extract() && !failed;
    // The elapsed time is set whether or not the read succeeded.
    elapsed = timer.elapsed();
    return ok;
}

} // namespace

int runCompare(const QStringList& words) {
    QString error;
    const auto args =
        CliArgs::parse(words, TwoDatabaseOptions + QStringList{"without"}, {"commit", "verify"}, error);
    // When parse succeeded but the count of positional words is not two, error is still empty and
    // the generic text is shown.
    if (!args || args->positional.size() != 2)
        return usage(error);
    TwoDatabases databases;
    if (!readTwoDatabases(*args, args->positional[0], args->positional[1], databases, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        // A password that cannot be read gives exit code 2 without the usage text.
        return 2;
    }
    comparer::TCompareObjects kinds = comparer::allCompareObjects();
    for (const QString& name : args->values(QStringLiteral("without"))) {
        comparer::TCompareObject kind;
        // An unknown kind stops the command and lists every valid name.
        if (!comparer::compareObjectFromName(name, kind))
            return usage(QStringLiteral("unknown object kind \"%1\"; the kinds are %2")
                             .arg(name, comparer::compareObjectNames().join(QStringLiteral(", "))));
        kinds.erase(kind);
    }
    const comparer::TConnectionOptions master = comparerOptions(databases.master);
    const comparer::TConnectionOptions target = comparerOptions(databases.target);

    comparer::TDBStructure masterStructure;
    comparer::TDBStructure targetStructure;
    qint64 readMaster = 0;
    qint64 readTarget = 0;
    // The target is read only after the master's read has succeeded.
    if (!readStructure(master, kinds, masterStructure, readMaster) ||
        !readStructure(target, kinds, targetStructure, readTarget))
        return 1;

    QElapsedTimer timer;
    // This timer runs through comparing, rendering and writing the script, so the reported compare
    // time includes the output.
    timer.start();
    comparer::TDBComparer comparer;
    comparer.CompareObjects = kinds;
    comparer.IBServerOptions.IBCompareOptions.GenerateCOMMIT = args->has(QStringLiteral("commit"));
    comparer.DBStructureMaster = &masterStructure;
    comparer.DBStructureTarget = &targetStructure;
    bool failed = false;
    comparer.OnErrorMessage = [&](const QString& text) {
        failed = true;
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    };
    try {
        // Compare can fail through its return value, through the error callback, or by throwing;
        // each of the three gives exit code 1, and nothing has been written to standard output
        // yet.
        if (!comparer.Compare() || failed)
            return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    comparer::TCustomSQLExec engine;
    comparer.transferTo(engine);
    QStringList lines;
    engine.Render(lines, false);
    // Lines are joined with CRLF and the script ends with one, whatever the platform.
    const QString script = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    writeOut(script.toUtf8());
    if (qEnvironmentVariableIsSet("QM_COMPARE_TIMING"))
        std::fprintf(stderr, "read master: %lld ms, read target: %lld ms, compare: %lld ms\n", readMaster,
                     readTarget, timer.elapsed());
    if (args->has(QStringLiteral("verify"))) {
        // The script is out whole before the verification's report.
        std::fflush(stdout);
        // With --verify the exit code comes from verifyScript alone, so 3 for differences is not
        // returned.
        return verifyScript(master, target, script, kinds);
    }
    // A script of comments only still tells of differences it could not write as statements.
    return comparer.statements().hasDifferences() ? 3 : 0;
}

} // namespace qm::cli
