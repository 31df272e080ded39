/*
 * Runs the compare-data subcommand. It builds a DataCompareRun from the two databases and the
 * --table list, runs it, and prints one summary line per table to standard error. The resulting
 * script goes to standard output, or to a file through QSaveFile. The exit code tells equal rows
 * (0) from a script with statements (3), an error (1) and wrong arguments (2).
 */
#include "cli/CompareDataCommand.h"

#include "cli/CliArgs.h"
#include "cli/Output.h"
#include "core/ConnectionValues.h"
#include "datacompare/DataCompare.h"
#include "fb/Error.h"

#include <QSaveFile>
#include <cstdio>

namespace qm::cli {

const char* const CompareDataUsage =
    "  quillmarsh-cli compare-data MASTER TARGET [--table T[:KEY] ...] [--without-delete] [--output FILE]\n"
    "                 [--user U] [--password-file FILE | --password P] [--client LIB]\n"
    "                 [--target-user U] [--target-password-file FILE | --target-password P]\n"
    "      Compares the rows of the tables both databases hold (or the tables named, matched by their\n"
    "      primary key or the unique constraint KEY) and writes the script that makes TARGET's rows\n"
    "      equal to MASTER's to standard output or FILE; a summary per table goes to standard error.\n"
    "      Exit code 0: the rows are equal, 3: the script holds statements, 1: an error.\n";

namespace {

int usage(const QString& error) {
    std::fprintf(stderr, "%s\nusage:\n%s",
                 qPrintable(error.isEmpty() ? QStringLiteral("wrong arguments") : error), CompareDataUsage);
    return 2;
}

bool writeScript(const std::string& script, const QString& output) {
    // An empty output name means standard output.
    if (output.isEmpty())
        return writeOut(script.data(), script.size()); // a failure is reported when the program ends
    // Written whole or not at all: a failed run leaves an earlier file as it was.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(script.data(), qint64(script.size())) != qint64(script.size()) || !file.commit()) {
        std::fprintf(stderr, "Cannot write %s: %s\n", qPrintable(output), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace

int runCompareData(const QStringList& words) {
    QString error;
    const auto args =
        CliArgs::parse(words, TwoDatabaseOptions + QStringList{"table", "output"}, {"without-delete"}, error);
    if (!args || args->positional.size() != 2)
        return usage(error);
    TwoDatabases databases;
    if (!readTwoDatabases(*args, args->positional[0], args->positional[1], databases, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    datacompare::DataCompareRun run;
    for (const QString& table : args->values(QStringLiteral("table"))) {
        // The name is the text before the first colon and the key is everything after it: "T:KEY"
        // gives T and KEY, "T" gives an empty key, "T:A:B" gives the key "A:B", and ":KEY" is
        // refused.
        const QString name = table.section(u':', 0, 0);
        if (name.isEmpty())
            return usage(QStringLiteral("--table needs a table name"));
        // With no --table at all the list stays empty, and the usage text says that all tables
        // both databases hold are compared.
        run.tables.push_back({name, table.section(u':', 1)});
    }
    run.withoutDelete = args->has(QStringLiteral("without-delete"));
    run.master = databases.master.connectParams();
    run.target = databases.target.connectParams();

    datacompare::DataCompareResult result;
    try {
        // An exception from the run gives exit code 1, and no script is written.
        result = run.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    for (const datacompare::TableDifference& t : result.tables) {
        // A table with a non-empty skip reason is reported with that reason instead of counts.
        if (!t.skipped.isEmpty())
            std::fprintf(stderr, "%s: skipped, %s\n", qPrintable(t.table), qPrintable(t.skipped));
        else
            std::fprintf(stderr, "%s: %lld inserted, %lld updated, %lld deleted\n", qPrintable(t.table),
                         t.inserted, t.updated, t.deleted);
    }
    // The script is written before the exit code is chosen, also when the rows are equal.
    if (!writeScript(result.script, args->value(QStringLiteral("output"))))
        return 1;
    // Only differs() separates 3 from 0.
    return result.differs() ? 3 : 0;
}

} // namespace qm::cli
