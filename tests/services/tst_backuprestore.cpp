/*
 * Tests the backup, restore and database-creation services on the embedded engine and, when the
 * environment names one, on the local server. initTestCase makes one embedded ITEMS backup, then
 * writes a half copy and a file of plain bytes; the restore tests share these three files. Data
 * functions add one row per place through addPlaces or their own loops. Each test that touches a
 * server makes its own temporary folder and drops the databases it made, so later runs start
 * clean. The remaining tests need no database: option words, location parsing, temporary names,
 * line batching and registration values.
 */
#include "fb/Error.h"
#include "fb/Service.h"
#include "services/BackupRestore.h"
#include "services/DatabaseCreation.h"
#include "services/DatabaseFigures.h"
#include "services/DatabaseRegistration.h"
#include "services/LineBatcher.h"
#include "services/ServiceOptions.h"
#include "services/ServiceTarget.h"

#include "services/ServiceFixtures.h"

#include <QTest>
#include <atomic>

using namespace qm;
using namespace qm::services;
using qm::test::Place;

// Lets Place travel in QTest data columns and come back through QFETCH.
Q_DECLARE_METATYPE(qm::test::Place)

// Backup, restore and creation on the embedded engine and through the local server, with the server's
// own report as the evidence: what a stop leaves, what a failed restore leaves, what a creation makes.
class TestBackupRestore : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_backup;    // a whole backup of ITEMS (embedded)
    QString m_truncated; // its first half
    QString m_garbage;   // no backup at all

    // Path of a file inside the folder shared by the whole test case, where the three backups of
    // initTestCase live.
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Callers must first declare a Place column and a bool column, in that order. The bool is
    // localFiles. Server rows appear only when Place::local() finds a server, and outOfReach adds
    // a server row whose files the service is told it cannot share.
    static void addPlaces(bool outOfReach = false) {
        QTest::newRow("embedded") << Place::embedded() << true;
        if (auto server = Place::local()) {
            QTest::newRow("server") << *server << true;
            if (outOfReach)
                QTest::newRow("server, files out of reach") << *server << false;
        }
    }

    // A backup of a fresh ITEMS database at place, in the folder.
    static QString backupOf(const Place& place, const QString& folder, const QString& name) {
        // The database location carries the server prefix for a remote place, while the .fbk path
        // is passed bare. Empty callbacks mean no report lines are collected and no stop is asked.
        const QString db = folder + u'/' + name + QStringLiteral(".fdb");
        test::makeItemsDatabase(place, db);
        const QString file = folder + u'/' + name + QStringLiteral(".fbk");
        runBackup({place.location(db), file, place.credentials(), 0, false}, {});
        return file;
    }

private Q_SLOTS:
    // The backup is always made on the embedded engine. The size check keeps the half copy
    // non-empty and short of a whole backup, and the 20000 'x' bytes stand for a file that is no
    // backup at all.
    void initTestCase() {
        m_dir = test::makeTempDir();
        m_backup = backupOf(Place::embedded(), m_dir->path(), QStringLiteral("whole"));
        QFile whole(m_backup);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QVERIFY(bytes.size() > 4096);
        m_truncated = path(QStringLiteral("truncated.fbk"));
        QFile half(m_truncated);
        QVERIFY(half.open(QIODevice::WriteOnly));
        half.write(bytes.left(bytes.size() / 2));
        m_garbage = path(QStringLiteral("garbage.fbk"));
        QFile garbage(m_garbage);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(20000, 'x'));
        // The server may run as another user.
        for (const QString& f : {m_backup, m_truncated, m_garbage})
            QFile::setPermissions(f, QFileDevice::Permissions(0x6666));
    }

    // Each row flips at most one box from its opening state and gives the word expected from all
    // the boxes. Flipping cbGarbageCollect takes the backup word from 0x08 to 0, and flipping
    // cbNoValidity takes the restore word from 0x0400 to 0. Those two boxes therefore clear a
    // default bit instead of setting one.
    void optionWords_data() {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<QString>("box"); // the box flipped from its opening state; empty: none
        QTest::addColumn<uint>("word");
        QTest::newRow("backup defaults") << false << "" << 0x08u;
        QTest::newRow("ignore checksums") << false << "cbIgnoreChecksum" << 0x09u;
        QTest::newRow("ignore limbo") << false << "cbIgnoreLimbo" << 0x0Au;
        QTest::newRow("metadata only") << false << "cbMetadataOnly" << 0x0Cu;
        QTest::newRow("garbage collection ticked") << false << "cbGarbageCollect" << 0x00u;
        QTest::newRow("old descriptions") << false << "cbOldDescriptions" << 0x18u;
        QTest::newRow("transportable unticked") << false << "cbTransportable" << 0x28u;
        QTest::newRow("convert") << false << "cbConvertExternal" << 0x48u;
        QTest::newRow("restore defaults") << true << "" << 0x0400u;
        QTest::newRow("deactivate indexes") << true << "cbDeactivateIndexes" << 0x0500u;
        QTest::newRow("no shadows") << true << "cbNoShadows" << 0x0600u;
        QTest::newRow("validity checks kept") << true << "cbNoValidity" << 0x0000u;
        QTest::newRow("one at a time") << true << "cbOneAtATime" << 0x0C00u;
        QTest::newRow("use all space") << true << "cbUseAllSpace" << 0x4400u;
    }
    // The predicate returns each box's own ticked state and inverts only the named box. With an
    // empty name nothing matches, so the word must also equal defaultOptions. The named box must
    // be in the list, since its command-line option alone must give exactly its flag.
    void optionWords() {
        QFETCH(bool, restore);
        QFETCH(QString, box);
        QFETCH(uint, word);
        const auto& boxes = restore ? restoreOptionBoxes() : backupOptionBoxes();
        QCOMPARE(
            optionsFromBoxes(boxes, [&](const OptionBox& b) { return b.name == box ? !b.ticked : b.ticked; }),
            uint32_t(word));
        if (box.isEmpty()) {
            QCOMPARE(defaultOptions(boxes), uint32_t(word));
            return;
        }
        // The command line's option of the box sets the same flag, alone.
        const auto it =
            std::find_if(boxes.begin(), boxes.end(), [&](const OptionBox& b) { return b.name == box; });
        QCOMPARE(optionsFromCli(boxes, {it->cliOption}), it->flag);
    }

    // The restore word for a new database is the window's defaults ORed with
    // restoreTargetOption(false). Replacing an existing database gives a different word of its
    // own.
    void restoreTargetWord() {
        // The window's defaults: no validity checks and a new database.
        QCOMPARE(defaultOptions(restoreOptionBoxes()) | restoreTargetOption(false), 0x2400u);
        QCOMPARE(restoreTargetOption(true), 0x1000u);
    }

    // A text before the first colon counts as a server only when it is more than a drive letter
    // and the colon is not later in a path. sharesFiles is true with no server, and also for
    // localhost and 127.0.0.1.
    void locations_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("shares");
        QTest::newRow("local path") << "/data/x.fdb"
                                    << ""
                                    << "/data/x.fdb" << true;
        QTest::newRow("colon later in a path") << "/data/a:b.fdb"
                                               << ""
                                               << "/data/a:b.fdb" << true;
        QTest::newRow("server") << "dbhost:/data/x.fdb"
                                << "dbhost"
                                << "/data/x.fdb" << false;
        QTest::newRow("server and port") << "dbhost/3051:/d/x.fdb"
                                         << "dbhost/3051"
                                         << "/d/x.fdb" << false;
        QTest::newRow("this machine") << "localhost:/d/x.fdb"
                                      << "localhost"
                                      << "/d/x.fdb" << true;
        QTest::newRow("loopback") << "127.0.0.1:/d/x.fdb"
                                  << "127.0.0.1"
                                  << "/d/x.fdb" << true;
        QTest::newRow("drive letter") << "C:\\dados\\x.fdb"
                                      << ""
                                      << "C:\\dados\\x.fdb" << true;
        QTest::newRow("server, drive letter") << "srv:C:\\dados\\x.fdb"
                                              << "srv"
                                              << "C:\\dados\\x.fdb" << false;
        QTest::newRow("alias") << "employee"
                               << ""
                               << "employee" << true;
    }
    // location() must rebuild the original text exactly from server and path, so parsing loses
    // nothing.
    void locations() {
        QFETCH(QString, location);
        QFETCH(QString, server);
        QFETCH(QString, path);
        QFETCH(bool, shares);
        const ServiceTarget t = ServiceTarget::fromLocation(location);
        QCOMPARE(t.server, server);
        QCOMPARE(t.path, path);
        QCOMPARE(t.location(), location);
        QCOMPARE(t.sharesFiles(), shares);
    }

    // The temporary name sits beside the target and matches the "*.restore-*.tmp" pattern that
    // leftovers() looks for. Two calls give different names, and an alias with no folder gives an
    // empty path.
    void temporaryPathIsBesideTheTarget() {
        const QString temp = temporaryRestorePath(QStringLiteral("/data/vendas.fdb"));
        QVERIFY2(temp.startsWith(QLatin1String("/data/vendas.fdb.restore-")) &&
                     temp.endsWith(QLatin1String(".tmp")),
                 qPrintable(temp));
        QVERIFY(temp != temporaryRestorePath(QStringLiteral("/data/vendas.fdb")));
        QVERIFY(temporaryRestorePath(QStringLiteral("employee")).isEmpty());
    }

    void replaceExisting_data() {
        QTest::addColumn<Place>("place");
        QTest::addColumn<bool>("localFiles");
        addPlaces(true);
    }
    // The target's old content goes, the backup's comes, and nothing is left beside it.
    void replaceExisting() {
        QFETCH(Place, place);
        QFETCH(bool, localFiles);
        auto dir = test::makeTempDir();
        const QString source = backupOf(place, dir->path(), QStringLiteral("source"));
        const QString target = dir->filePath(QStringLiteral("target.fdb"));
        test::makeDatabase(place, target, {QStringLiteral("CREATE TABLE OLD_CONTENT (ID INTEGER)")});
        QStringList lines;
        // The sixth field asks to replace the target; the test below that passes false is refused.
        // The fifth is the page size, read back as 4096 after the restore. The last is localFiles
        // from the data row.
        RestoreRequest r{source,    place.location(target), place.credentials(), 0, 4096, true, true,
                         localFiles};
        // The two callbacks are the line sink and the stop query; {} asks no stop.
        runRestore(r, {[&lines](const QString& line) { lines << line; }, {}});
        // The server's report must have reached the line callback and named the restored table
        // ITEMS.
        QVERIFY2(lines.join(u'\n').contains(QLatin1String("ITEMS")), qPrintable(lines.join(u'\n')));
        QCOMPARE(test::itemRows(place, target).size(), 50);
        fb::Attachment a = fb::Attachment::attach(place.params(target));
        QCOMPARE(a.info().pageSize, 4096);
        {
            fb::Transaction tr(a);
            // OLD_CONTENT must be gone, so the target was replaced, not merged with the backup.
            QVERIFY(fb::queryStrings(tr, QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE "
                                                        "RDB$RELATION_NAME = 'OLD_CONTENT'"))
                        .isEmpty());
        }
        // With the database dropped, the folder must hold no temporary restore file.
        a.drop();
        QCOMPARE(test::leftovers(dir->path()), QStringList());
    }

    void newDatabaseRefusesAnExistingFile() {
        const QString target = path(QStringLiteral("exists.fdb"));
        test::makeItemsDatabase(Place::embedded(), target, QStringLiteral("kept"));
        try {
            // With replace off, the service must refuse with TargetExists rather than write over
            // the file.
            runRestore({m_backup, target, Place::embedded().credentials(), 0, 0, false, true, true}, {});
            QFAIL("a new database over an existing file must be refused");
        } catch (const ServiceRunError& e) {
            QCOMPARE(e.reason(), ServiceRunError::Reason::TargetExists);
        }
        // The first row's NAME holds the mark given to makeItemsDatabase, so "kept" proves the old
        // content survived.
        QVERIFY(test::itemRows(Place::embedded(), target).constFirst().contains(QLatin1String("kept")));
    }

    // The out-of-reach server case is tested only with the truncated backup.
    void failedRestoreKeepsTheTarget_data() {
        QTest::addColumn<Place>("place");
        QTest::addColumn<bool>("localFiles");
        QTest::addColumn<bool>("truncated");
        QTest::newRow("embedded, truncated") << Place::embedded() << true << true;
        QTest::newRow("embedded, not a backup") << Place::embedded() << true << false;
        if (auto server = Place::local()) {
            QTest::newRow("server, truncated") << *server << true << true;
            QTest::newRow("server, not a backup") << *server << true << false;
            QTest::newRow("server out of reach, truncated") << *server << false << true;
        }
    }
    // A backup that ends early or is no backup: the existing database stays as it was, the server's
    // lines were seen, and no half-restored file is left.
    void failedRestoreKeepsTheTarget() {
        QFETCH(Place, place);
        QFETCH(bool, localFiles);
        QFETCH(bool, truncated);
        auto dir = test::makeTempDir();
        const QString target = dir->filePath(QStringLiteral("precious.fdb"));
        test::makeItemsDatabase(place, target, QStringLiteral("precious"));
        // Rows read before the restore are compared whole afterwards, so any change to the target
        // shows.
        const QStringList before = test::itemRows(place, target);
        QStringList lines;
        RestoreRequest r{truncated ? m_truncated : m_garbage,
                         place.location(target),
                         place.credentials(),
                         0,
                         0,
                         true,
                         true,
                         localFiles};
        // If runRestore returns normally, QFAIL ends the test. Only fb::Error is caught, and its
        // message is checked by the kind of file given.
        try {
            runRestore(r, {[&lines](const QString& line) { lines << line; }, {}});
            QFAIL("the restore must fail");
        } catch (const fb::Error& e) {
            // The server's word on the file: for a backup that ends early, in the report or (when the
            // server ends the service before its report reaches us) in the error; in the error for a
            // file that is no backup.
            if (truncated)
                QVERIFY(!lines.isEmpty() || !e.message().isEmpty());
            else
                QVERIFY2(e.message().contains(QLatin1String("backup")), qPrintable(e.message()));
        }
        QCOMPARE(test::itemRows(place, target), before);
        QCOMPARE(test::leftovers(dir->path()), QStringList());
        // The precious database is dropped at the end so the place keeps nothing between rows.
        fb::Attachment::attach(place.params(target)).drop();
    }

    void replaceRefusedWhileInUse() {
        const QString target = path(QStringLiteral("in-use.fdb"));
        test::makeItemsDatabase(Place::embedded(), target, QStringLiteral("busy"));
        // holder keeps the database attached for the whole restore, so a replace cannot take the
        // file.
        fb::Attachment holder = fb::Attachment::attach(Place::embedded().params(target));
        try {
            runRestore({m_backup, target, Place::embedded().credentials(), 0, 0, true, false, true}, {});
            QFAIL("a database in use cannot be replaced");
        } catch (const ServiceRunError& e) {
            QCOMPARE(e.reason(), ServiceRunError::Reason::ReplaceRefused);
        }
        // The holder must let go before itemRows attaches again to read the rows.
        holder.detach();
        QVERIFY(test::itemRows(Place::embedded(), target).constFirst().contains(QLatin1String("busy")));
        // The target lives in the shared folder, so that is where no temporary file may remain.
        QCOMPARE(test::leftovers(m_dir->path()), QStringList());
    }

    void stopDuringBackup_data() {
        QTest::addColumn<Place>("place");
        QTest::addColumn<bool>("localFiles");
        addPlaces();
    }
    // Stopped once the report has begun: the server's work ends and no file is left under the name.
    void stopDuringBackup() {
        QFETCH(Place, place);
        auto dir = test::makeTempDir();
        const QString db = dir->filePath(QStringLiteral("bulk.fdb"));
        // 500000 rows make the backup long enough for a stop to land while it runs.
        test::makeBulkDatabase(place, db);
        const QString file = dir->filePath(QStringLiteral("bulk.fbk"));
        std::atomic_bool stop = false;
        QStringList lines;
        QElapsedTimer timer;
        timer.start();
        try {
            // The first report line sets stop, and the stop query reads it. The atomic_bool is the
            // one state both callbacks share. A normal return from runBackup fails the test,
            // because only fb::ServiceStopped may end it.
            runBackup({place.location(db), file, place.credentials(), 0, true},
                      {[&](const QString& line) {
                           lines << line;
                           stop = true;
                       },
                       [&stop] { return stop.load(); }});
            QFAIL("the backup must stop");
        } catch (const fb::ServiceStopped&) {
        }
        QVERIFY(!lines.isEmpty());
        // No file may remain under the backup's name after the stop.
        QVERIFY(!QFile::exists(file));
        // The server has let go of the database: it can be dropped at once.
        fb::Attachment::attach(place.params(db)).drop();
        // Reports how long the backup ran before the stop took effect.
        qInfo("stopped after %lld ms", qint64(timer.elapsed()));
    }

    void stopDuringRestore_data() {
        QTest::addColumn<Place>("place");
        QTest::addColumn<bool>("localFiles");
        addPlaces();
    }
    // Backs up 300000 rows without a stop, then restores that backup over an ITEMS target. The
    // first report line asks the stop, and the target must still hold its "kept" rows with no
    // temporary file beside it.
    void stopDuringRestore() {
        QFETCH(Place, place);
        auto dir = test::makeTempDir();
        const QString db = dir->filePath(QStringLiteral("bulk.fdb"));
        test::makeBulkDatabase(place, db, 300000);
        const QString file = dir->filePath(QStringLiteral("bulk.fbk"));
        runBackup({place.location(db), file, place.credentials(), 0, false}, {});
        const QString target = dir->filePath(QStringLiteral("target.fdb"));
        test::makeItemsDatabase(place, target, QStringLiteral("kept"));
        std::atomic_bool stop = false;
        try {
            runRestore({file, place.location(target), place.credentials(), 0, 0, true, true, true},
                       {[&stop](const QString&) { stop = true; }, [&stop] { return stop.load(); }});
            QFAIL("the restore must stop");
        } catch (const fb::ServiceStopped&) {
        }
        QVERIFY(test::itemRows(place, target).constFirst().contains(QLatin1String("kept")));
        QCOMPARE(test::leftovers(dir->path()), QStringList());
        fb::Attachment::attach(place.params(target)).drop();
        fb::Attachment::attach(place.params(db)).drop();
    }

    // For each place there is one row per pageSizeChoices entry (text read with toInt, dialect 3,
    // UTF8). Two more rows per place cover dialect 1 with NONE at 4096 and WIN1252 at 8192.
    void createDatabase_data() {
        QTest::addColumn<Place>("place");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("charset");
        QList<Place> places{Place::embedded()};
        if (auto server = Place::local())
            places << *server;
        for (const Place& place : places) {
            const char* where = place.remote() ? "server" : "embedded";
            for (const QString& size : pageSizeChoices())
                QTest::addRow("%s, page size %s", where, qPrintable(size))
                    << place << size.toInt() << 3 << QStringLiteral("UTF8");
            QTest::addRow("%s, dialect 1", where) << place << 4096 << 1 << QStringLiteral("NONE");
            QTest::addRow("%s, WIN1252", where) << place << 8192 << 3 << QStringLiteral("WIN1252");
        }
    }
    // Creates the database from the row's fields, then attaches with the same dialect to read it
    // back. A page-size choice below 4096 reads back as 4096. A second create over the same file
    // must throw, and its message must not show the password.
    void createDatabase() {
        QFETCH(Place, place);
        QFETCH(int, pageSize);
        QFETCH(int, dialect);
        QFETCH(QString, charset);
        auto dir = test::makeTempDir();
        DatabaseCreation c;
        c.server = place.server;
        c.fileName = dir->filePath(QStringLiteral("novo.fdb"));
        c.user = place.user;
        c.password = place.password;
        c.pageSize = pageSize;
        c.dialect = dialect;
        c.characterSet = charset;
        c.create();
        fb::ConnectParams params = place.params(c.fileName);
        params.dialect = dialect;
        fb::Attachment a = fb::Attachment::attach(params);
        const fb::DatabaseInfo info = a.info();
        // Firebird 3 makes pages of at least 4096 bytes.
        QCOMPARE(info.pageSize, std::max(pageSize, 4096));
        QCOMPARE(info.dialect, dialect);
        QCOMPARE(info.defaultCharset, charset);
        a.detach();
        // An existing file is the server's refusal.
        try {
            c.create();
            QFAIL("creating over an existing database must fail");
        } catch (const fb::Error& e) {
            // This check runs only when the place has a password set.
            QVERIFY2(place.password.isEmpty() || !e.message().contains(place.password),
                     "the password never shows in an error");
        }
        fb::Attachment::attach(params).drop();
    }

    // createParams joins server and file with a colon, and uses dialect 3 when none is set.
    // Clearing the server leaves the bare file name. characterSetChoices starts with UTF8 then
    // NONE and holds UTF8 just once.
    void createParamsCarryTheFields() {
        DatabaseCreation c;
        c.server = QStringLiteral("srv");
        c.fileName = QStringLiteral("C:\\dados\\novo.fdb");
        c.user = QStringLiteral("SYSDBA");
        c.password = QStringLiteral("masterkey");
        c.pageSize = 4096;
        c.characterSet = QStringLiteral("NONE");
        const fb::CreateParams p = c.createParams();
        QCOMPARE(p.connect.database, QStringLiteral("srv:C:\\dados\\novo.fdb"));
        QCOMPARE(p.pageSize, 4096);
        QCOMPARE(p.dialect, 3);
        QCOMPARE(p.defaultCharset, QStringLiteral("NONE"));
        c.server.clear();
        QCOMPARE(c.createParams().connect.database, QStringLiteral("C:\\dados\\novo.fdb"));
        QCOMPARE(characterSetChoices().mid(0, 2),
                 QStringList({QStringLiteral("UTF8"), QStringLiteral("NONE")}));
        QCOMPARE(characterSetChoices().count(QStringLiteral("UTF8")), 1);
    }

    // Reads the figures of a TestDb database. The ODS major (the text before the first dot) must
    // be 12, and the page size must equal the CreateParams default. The attachment count includes
    // this test's own.
    void databaseFigures() {
        test::TestDb db;
        const DatabaseFigures f = DatabaseFigures::read(db.attachment());
        QVERIFY(f.serverVersion.contains(QLatin1String("Firebird")));
        QCOMPARE(f.ods.section(u'.', 0, 0), QStringLiteral("12"));
        QCOMPARE(f.pageSize, fb::CreateParams().pageSize);
        QCOMPARE(f.dialect, 3);
        QCOMPARE(f.characterSet, QStringLiteral("UTF8"));
        QVERIFY(f.attachments >= 1);
    }

    // With an interval of 60000, adding lines delivers nothing. Leaving the block destroys the
    // batcher, which hands all five lines over as one batch. With 0, each add is delivered at once
    // as its own batch.
    void lineBatches() {
        QList<QStringList> batches;
        {
            LineBatcher batcher([&batches](const QStringList& lines) { batches << lines; }, 60000);
            for (int i = 0; i < 5; ++i)
                batcher.add(QString::number(i));
            QVERIFY(batches.isEmpty());
        }
        QCOMPARE(batches, QList<QStringList>({{"0", "1", "2", "3", "4"}}));
        batches.clear();
        LineBatcher eager([&batches](const QStringList& lines) { batches << lines; }, 0);
        eager.add(QStringLiteral("a"));
        eager.add(QStringLiteral("b"));
        QCOMPARE(batches, QList<QStringList>({{"a"}, {"b"}}));
    }

    // applyTo keeps ObjectName and DatabaseSerial and takes the new connection name. It builds a
    // fresh, unconnected DatabaseConnection, distinct from the old one, named "server:path" and
    // using the new client library.
    void registrationValuesMakeANewConnection() {
        core::TItemKind old;
        old.Kind = core::kind::Banco;
        old.ObjectName = QStringLiteral("VENDAS_OLD");
        old.ConnectionName = QStringLiteral("VENDAS_OLD");
        old.DatabaseName = QStringLiteral("/old.fdb");
        old.ClientLibrary = QStringLiteral("libold.so");
        old.DatabaseSerial = 1234;
        old.Database = std::make_shared<core::DatabaseConnection>(old.connection());
        RegistrationValues v = RegistrationValues::of(old);
        v.databaseName = QStringLiteral("/dados/VENDAS.FDB");
        v.serverName = QStringLiteral("dbhost");
        v.connectionName = QStringLiteral("VENDAS");
        v.clientLibrary = QStringLiteral("libfbclient.so.2");
        const core::TItemKind r = v.applyTo(old);
        QCOMPARE(r.ObjectName, old.ObjectName);
        QCOMPARE(r.DatabaseSerial, 1234);
        QCOMPARE(r.ConnectionName, QStringLiteral("VENDAS"));
        QVERIFY(r.Database && r.Database != old.Database);
        QCOMPARE(r.Database->DatabaseName(), QStringLiteral("dbhost:/dados/VENDAS.FDB"));
        QCOMPARE(r.Database->LibraryName(), QStringLiteral("libfbclient.so.2"));
        QVERIFY(!r.Database->connected());
    }
};

// Runs the tests without a GUI application. The .moc include is needed for the Q_OBJECT class
// declared in this file.
QTEST_GUILESS_MAIN(TestBackupRestore)
#include "tst_backuprestore.moc"
