// quillmarsh-cli backup, restore and info, run as a cron job runs them: exit codes, the report on
// standard error, and a round trip that the comparer and the rows confirm.
#include "services/ServiceFixtures.h"

#include <QProcess>
#include <QTest>

using qm::test::Place;

// Registers Place as a metatype so that roundTrip_data can put it in a QTest column and QFETCH can
// read it back in roundTrip.
Q_DECLARE_METATYPE(qm::test::Place)

class tst_CliServices : public QObject {
    Q_OBJECT

    struct Run {
        // Exit code of the child process; the tests expect 0 on success, 1 when the server reports
        // a failure and 2 on a usage error.
        int code;
        // Standard output and standard error, each read whole and decoded as UTF-8 only after the
        // process has ended.
        QString out;
        QString err;
    };

    // A password is handed over in ISC_PASSWORD, as users are told to (on the command line it is
    // visible to every local user, and the program warns about that on standard error).
    static Run run(QStringList args) {
        // Starts the program built at QM_CLI_PATH and blocks for up to 300000 ms, so both streams
        // stay buffered until the process has finished.
        QProcess p;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removes any inherited ISC_PASSWORD first, so a value set on the test machine never
        // reaches a run whose arguments carry no --password, such as the usage and missing-file
        // rows.
        environment.remove(QStringLiteral("ISC_PASSWORD"));
        // Only the first --password that has a value after it is moved:
        // {"info","db","--password","pw"} loses the pair at indexes 2 and 3, "pw" goes into the
        // environment and {"info","db"} is what gets started.
        if (const qsizetype i = args.indexOf(QStringLiteral("--password")); i >= 0 && i + 1 < args.size()) {
            environment.insert(QStringLiteral("ISC_PASSWORD"), args.at(i + 1));
            args.remove(i, 2);
        }
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral(QM_CLI_PATH), args);
        p.waitForFinished(300000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    // Each row is a malformed command line: a missing positional argument, an unknown option or a
    // page size that is not a number.
    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("backup without a file") << QStringList{"backup", "/x.fdb"};
        QTest::newRow("backup, unknown option") << QStringList{"backup", "/x.fdb", "/x.fbk", "--fast"};
        QTest::newRow("restore without a database") << QStringList{"restore", "/x.fbk"};
        QTest::newRow("restore, page size not a number")
            << QStringList{"restore", "/x.fbk", "/x.fdb", "--page-size", "big"};
        QTest::newRow("info without a database") << QStringList{"info"};
    }
    void usageErrors() {
        QFETCH(QStringList, args);
        const Run r = run(args);
        // Code 2 keeps usage errors apart from the 1 that serverErrors expects when the server
        // refuses the work.
        QCOMPARE(r.code, 2);
        // The report must name the subcommand, taken from the first argument, right after the
        // program name. The whole of standard error is printed if this check fails.
        QVERIFY2(r.err.contains(QLatin1String("quillmarsh-cli ") + args.constFirst()), qPrintable(r.err));
    }

    // --help names the window's check boxes beside the options.
    void helpNamesTheOptions() {
        // --help writes to standard output and exits 0, for each of the two subcommands.
        const Run backup = run({"backup", "--help"});
        QCOMPARE(backup.code, 0);
        for (const char* word : {"--ignore-checksums", "--metadata-only", "--non-transportable",
                                 "--no-garbage-collection", "Transportable file"})
            QVERIFY2(backup.out.contains(QLatin1String(word)), word);
        const Run restore = run({"restore", "--help"});
        QCOMPARE(restore.code, 0);
        for (const char* word : {"--replace", "--page-size", "--no-validity", "--deactivate-indexes"})
            QVERIFY2(restore.out.contains(QLatin1String(word)), word);
    }

    // The embedded row always runs. The server row is added only when Place::local() returns a
    // value, so machines without one still run the rest.
    void roundTrip_data() {
        QTest::addColumn<Place>("place");
        QTest::newRow("embedded") << Place::embedded();
        if (auto server = Place::local())
            QTest::newRow("server") << *server;
    }
    // Backup then restore: the same structure (the comparer finds nothing to change, both ways) and
    // the same rows; a second restore over it needs --replace.
    void roundTrip() {
        QFETCH(Place, place);
        auto dir = qm::test::makeTempDir();
        const QString source = dir->filePath(QStringLiteral("source.fdb"));
        qm::test::makeItemsDatabase(place, source);
        const QString backup = dir->filePath(QStringLiteral("source.fbk"));
        const QString copy = dir->filePath(QStringLiteral("copy.fdb"));

        // With --verbose the server's progress lines go to standard error, which is why ITEMS is
        // looked for there while standard output must stay empty.
        Run r =
            run(QStringList{"backup", place.location(source), backup, "--verbose"} + place.cliCredentials());
        // On failure only the last 800 characters of standard error are shown, where the server's
        // final message is.
        QVERIFY2(r.code == 0, qPrintable(r.err.right(800)));
        QVERIFY2(r.err.contains(QLatin1String("ITEMS")), qPrintable(r.err)); // the server's report
        QVERIFY(r.out.isEmpty());

        // An explicit --page-size 8192 lets the info step at the end check that the value reached
        // the restored database.
        r = run(QStringList{"restore", backup, place.location(copy), "--page-size", "8192"} +
                place.cliCredentials());
        QVERIFY2(r.code == 0, qPrintable(r.err.right(800)));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err)); // quiet without --verbose
        // The rows are compared here; the two compare runs below check the structure.
        QCOMPARE(qm::test::itemRows(place, copy), qm::test::itemRows(place, source));

        // The comparison runs in both directions, source against copy and then copy against
        // source. Exit 0 each time means there is nothing to change either way.
        for (const auto& [master, target] : {std::pair{source, copy}, std::pair{copy, source}}) {
            r = run(QStringList{"compare", place.location(master), place.location(target)} +
                    place.cliCredentials());
            QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        }

        // copy.fdb exists now, so a restore without --replace must end with exit 1 and a message
        // containing "exists".
        r = run(QStringList{"restore", backup, place.location(copy)} + place.cliCredentials());
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("exists")), qPrintable(r.err));
        r = run(QStringList{"restore", backup, place.location(copy), "--replace"} + place.cliCredentials());
        QVERIFY2(r.code == 0, qPrintable(r.err.right(800)));

        // info reads the copy that the --replace restore left. Each expected line ends in "\n", so
        // for example "Page size: 8192" cannot match a longer number.
        r = run(QStringList{"info", place.location(copy)} + place.cliCredentials());
        QVERIFY2(r.code == 0, qPrintable(r.err.right(800)));
        QVERIFY2(r.out.contains(QLatin1String("Page size: 8192\n")), qPrintable(r.out));
        QVERIFY(r.out.contains(QLatin1String("SQL dialect: 3\n")));
        QVERIFY(r.out.contains(QLatin1String("Default character set: UTF8\n")));
        // Only the major ODS version is fixed; whatever follows "12." is accepted.
        QVERIFY(r.out.contains(QLatin1String("ODS: 12.")));
    }

    void serverErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("said");
        // The test never creates this directory under the temp directory, so each path built from
        // missing names a file that does not exist.
        const QString missing = QDir::temp().filePath(QStringLiteral("quillmarsh-no-such-dir/none.fdb"));
        QTest::newRow("backup of a missing database")
            << QStringList{"backup", missing, missing + ".fbk"} << QStringLiteral("none.fdb");
        QTest::newRow("restore of a missing backup")
            << QStringList{"restore", missing + ".fbk", missing} << QStringLiteral("none.fdb.fbk");
        QTest::newRow("info of a missing database")
            << QStringList{"info", missing} << QStringLiteral("none.fdb");
        // The wrong-password row needs a server location, so it exists only when Place::local()
        // returns a value. Its empty expected text matches any message.
        if (auto server = Place::local())
            QTest::newRow("wrong password")
                << QStringList{"info",       server->location(missing), "--user", "SYSDBA",
                               "--password", "wrong-password"}
                << QString(); // the server's wording varies under load
    }
    // Exit 1 with the server's message on standard error, nothing on standard output.
    void serverErrors() {
        QFETCH(QStringList, args);
        QFETCH(QString, said);
        const Run r = run(args);
        QCOMPARE(r.code, 1);
        // Standard error must hold more than blanks and must contain the expected file name. An
        // empty said is contained in any string, so that row checks only that some message was
        // written.
        QVERIFY2(!r.err.trimmed().isEmpty() && r.err.contains(said), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
};

// Runs under QCoreApplication without a GUI, since the program is only ever started as a child
// process.
QTEST_GUILESS_MAIN(tst_CliServices)
#include "tst_cliservices.moc"
