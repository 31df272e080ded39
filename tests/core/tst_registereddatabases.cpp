#include "core/Cipher.h"
#include "core/IniFile.h"
#include "core/RegisteredDatabases.h"
#include "fb/Statement.h"

#include "support/TestDb.h"

#include <QLockFile>
#include <QThread>
#include <QtTest>
#include <thread>

using namespace qm;
using namespace qm::core;
using namespace qm::shell;

namespace {

void write(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QString enc(const QString& s) {
    return core::cipher::AESEncryptString(s, core::cipher::passPhrase());
}

TItemKind record(const QString& name, const QString& path, const QString& password = QStringLiteral("pw")) {
    return RegisteredDatabases::makeRecord(name, path, {}, QStringLiteral("SYSDBA"), password, {}, {});
}

// "Name=path" for each registration in the file, in order.
QStringList registrations(const QString& file) {
    QStringList list;
    for (const TItemKind& r : RegisteredDatabases::load(file).databases)
        list << r.ConnectionName + u'=' + r.DatabaseName;
    return list;
}

} // namespace

class TestRegisteredDatabases : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path() const { return m_dir->filePath(QStringLiteral("databases.qmrx")); }

private slots:
    void init() { m_dir = test::makeTempDir(); }

    void saveAndLoadRoundTrip() {
        std::vector<TItemKind> list = {
            RegisteredDatabases::makeRecord(QStringLiteral("Local"), QStringLiteral("/data/a b.fdb"), {},
                                            QStringLiteral("SYSDBA"), QStringLiteral("pa=ss;[x]"), {},
                                            QStringLiteral("Firebird_2_5")),
            RegisteredDatabases::makeRecord(QStringLiteral("Remota"), QStringLiteral("/srv/v.fdb"),
                                            QStringLiteral("db.example"), QStringLiteral("ANA"), QString(),
                                            QStringLiteral("/opt/fb/libfbclient.so"), {})};
        QVERIFY(RegisteredDatabases::save(path(), list));
        QCOMPARE(QFile::permissions(path()) & 0x0077, QFileDevice::Permissions());
        core::IniFile raw(path());
        QCOMPARE(raw.sections(), QStringList({QStringLiteral("Local"), QStringLiteral("Remota")}));
        QCOMPARE(raw.keys(QStringLiteral("Local")),
                 QStringList({"ConnectioName", "DatabaseName", "ServerName", "ServerUser", "ServerPassword",
                              "FBVersion", "LibraryName"}));
        QVERIFY(!raw.value(QStringLiteral("Local"), QStringLiteral("ServerPassword"))
                     .contains(QStringLiteral("pa=ss")));
        QCOMPARE(raw.value(QStringLiteral("Local"), QStringLiteral("LibraryName")),
                 RegisteredDatabases::defaultLibrary());

        const auto loaded = RegisteredDatabases::load(path());
        QCOMPARE(loaded.databases.size(), size_t(2));
        const TItemKind& a = loaded.databases[0];
        QCOMPARE(a.Kind, QStringLiteral("Banco"));
        QCOMPARE(a.ConnectionName, QStringLiteral("Local"));
        QCOMPARE(a.Password, QStringLiteral("pa=ss;[x]"));
        QCOMPARE(a.ServerVersion, QStringLiteral("Firebird_2_5"));
        QCOMPARE(a.Database->DatabaseName(), QStringLiteral("/data/a b.fdb"));
        QCOMPARE(a.Database->SQLDialect(), 3);
        QVERIFY(a.DatabaseSerial >= 0 && a.DatabaseSerial < 999999999);
        QCOMPARE(a.OwnerSerial, 0);
        const TItemKind& b = loaded.databases[1];
        QCOMPARE(b.Database->DatabaseName(), QStringLiteral("db.example:/srv/v.fdb"));
        QCOMPARE(b.UserName, QStringLiteral("ANA"));
        QCOMPARE(b.Password, QString());
        QCOMPARE(b.ClientLibrary, QStringLiteral("/opt/fb/libfbclient.so"));
        QCOMPARE(b.Database->LibraryName(), QStringLiteral("/opt/fb/libfbclient.so"));
        QVERIFY(b.ServerVersion.isEmpty());
    }

    // Plain-text credentials are encrypted in place, value by value: an encrypted value stays as it was.
    void plainTextMigration_data() {
        QTest::addColumn<bool>("userPlain");
        QTest::addColumn<bool>("passwordPlain");
        QTest::newRow("both plain") << true << true;
        QTest::newRow("user plain") << true << false;
        QTest::newRow("password plain") << false << true;
        QTest::newRow("both encrypted") << false << false;
    }
    void plainTextMigration() {
        QFETCH(bool, userPlain);
        QFETCH(bool, passwordPlain);
        const QString user = userPlain ? QStringLiteral("SYSDBA") : enc(QStringLiteral("SYSDBA"));
        const QString password =
            passwordPlain ? QStringLiteral("masterkey") : enc(QStringLiteral("masterkey"));
        write(path(),
              QStringLiteral("[Old]\nConnectioName=Old\nDatabaseName=/x.fdb\nServerName=\nServerUser=%1\n"
                             "ServerPassword=%2\n")
                  .arg(user, password)
                  .toUtf8());
        const auto loaded = RegisteredDatabases::load(path());
        QCOMPARE(loaded.databases.size(), size_t(1));
        QCOMPARE(loaded.databases[0].UserName, QStringLiteral("SYSDBA"));
        QCOMPARE(loaded.databases[0].Password, QStringLiteral("masterkey"));
        QCOMPARE(loaded.databases[0].ClientLibrary, RegisteredDatabases::defaultLibrary());
        core::IniFile after(path());
        const QString storedUser = after.value(QStringLiteral("Old"), QStringLiteral("ServerUser"));
        const QString storedPassword = after.value(QStringLiteral("Old"), QStringLiteral("ServerPassword"));
        QCOMPARE(core::cipher::AESDecryptString(storedUser, core::cipher::passPhrase()).value_or(QString()),
                 QStringLiteral("SYSDBA"));
        QCOMPARE(
            core::cipher::AESDecryptString(storedPassword, core::cipher::passPhrase()).value_or(QString()),
            QStringLiteral("masterkey"));
        if (!userPlain)
            QCOMPARE(storedUser, user);
        if (!passwordPlain)
            QCOMPARE(storedPassword, password);
        // A second load finds nothing left to migrate.
        const auto again = RegisteredDatabases::load(path());
        QCOMPARE(again.databases[0].Password, QStringLiteral("masterkey"));
    }

    // The credentials stored in plain text open the database after migration.
    void migratedCredentialsConnect() {
        test::TestDb db;
        db.detach();
        write(path(),
              QStringLiteral("[Mig]\nConnectioName=Mig\nDatabaseName=%1\nServerName=\nServerUser=SYSDBA\n"
                             "ServerPassword=masterkey\nFBVersion=Firebird_2_5\n")
                  .arg(db.path())
                  .toUtf8());
        auto loaded = RegisteredDatabases::load(path());
        QCOMPARE(loaded.databases.size(), size_t(1));
        auto conn = loaded.databases[0].Database;
        conn->connect();
        QVERIFY(conn->connected());
        fb::Transaction tr(conn->attachment());
        fb::Statement st(tr);
        st.prepare(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE"));
        st.execute();
        QVERIFY(st.fetch());
        QCOMPARE(st.value(0).toString().trimmed(), QStringLiteral("SYSDBA"));
        tr.commit();
        conn->disconnect();
    }

    void missingAndDamagedFiles_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("databases");
        QTest::addColumn<bool>("copiedAside");
        QTest::newRow("missing") << QByteArray() << false << 0 << false;
        QTest::newRow("empty") << QByteArray() << true << 0 << false;
        // Even with a line that looks like a section, a binary file yields no databases.
        QTest::newRow("binary") << QByteArray("\x7f"
                                              "ELF\x02\x01\x01\x00\x00\x00\n[S]\nk=v\n",
                                              19)
                                << true << 0 << true;
        // A section read from a damaged file still gets its credentials migrated; the original is kept.
        QTest::newRow("malformed with plain credentials")
            << QByteArray("garbage line\n[Keep]\nDatabaseName=/k.fdb\nServerUser=U\nServerPassword=P\n")
            << true << 1 << true;
    }
    void missingAndDamagedFiles() {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(int, databases);
        QFETCH(bool, copiedAside);
        if (exists)
            write(path(), content);
        const auto loaded = RegisteredDatabases::load(path());
        QCOMPARE(int(loaded.databases.size()), databases);
        QCOMPARE(!loaded.backupPath.isEmpty(), copiedAside);
        // Loading the same damaged file again keeps the one copy.
        RegisteredDatabases::load(path());
        // Saving over a damaged file keeps its original bytes aside.
        QVERIFY(RegisteredDatabases::save(path(), loaded.databases));
        const QStringList aside = QDir(m_dir->path()).entryList({QStringLiteral("databases.qmrx.damaged-*")});
        QCOMPARE(aside.size(), copiedAside ? 1 : 0);
        if (copiedAside) {
            QFile f(m_dir->filePath(aside.constFirst()));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), content);
        }
        if (databases == 1)
            QCOMPARE(loaded.databases[0].ConnectionName, QStringLiteral("Keep"));
    }

    // Two program instances on one home: each save merges with the file as the other left it, so what
    // either registered or unregistered survives, whichever saves last.
    void twoInstancesMerge() {
        QVERIFY(RegisteredDatabases::save(path(), {record("Base", "/base.fdb"), record("Old", "/old.fdb")}));
        RegisteredDatabasesFile a(path());
        RegisteredDatabasesFile b(path());
        std::vector<TItemKind> listA = a.load().databases;
        std::vector<TItemKind> listB = b.load().databases;

        // B registers a database and exits; A unregisters one and exits afterwards with its older list.
        listB.push_back(record("Nova", "/nova.fdb", QStringLiteral("novaPass")));
        QVERIFY(b.save(listB));
        listA.erase(listA.begin() + 1);
        QVERIFY(a.save(listA));
        QCOMPARE(registrations(path()), (QStringList{"Base=/base.fdb", "Nova=/nova.fdb"}));
        // B's credentials came through A's save untouched.
        QCOMPARE(RegisteredDatabases::load(path()).databases[1].Password, QStringLiteral("novaPass"));

        // B, still holding "Old" unchanged, saves again: A's unregistration stays.
        QVERIFY(b.save(listB));
        QCOMPARE(registrations(path()), (QStringList{"Base=/base.fdb", "Nova=/nova.fdb"}));

        // Both register the same name with other databases: both are kept, the earlier one renamed.
        listA.push_back(record("Same", "/a.fdb"));
        listB.push_back(record("Same", "/b.fdb"));
        QVERIFY(a.save(listA));
        QVERIFY(b.save(listB));
        QCOMPARE(registrations(path()),
                 (QStringList{"Base=/base.fdb", "Nova=/nova.fdb", "Same=/b.fdb", "Same (2)=/a.fdb"}));
        // A saves again without change: nothing moves.
        QVERIFY(a.save(listA));
        QCOMPARE(registrations(path()),
                 (QStringList{"Base=/base.fdb", "Nova=/nova.fdb", "Same=/b.fdb", "Same (2)=/a.fdb"}));

        // A file deleted meanwhile is written again from the list.
        QVERIFY(QFile::remove(path()));
        QVERIFY(a.save(listA));
        QCOMPARE(registrations(path()), (QStringList{"Base=/base.fdb", "Same=/a.fdb"}));
    }

    // A save waits for the lock another instance holds while it writes; it gives up with a message when
    // the lock is not released in time, and leaves the file as it was.
    void saveWaitsForTheLock() {
        QVERIFY(RegisteredDatabases::save(path(), {record("Base", "/base.fdb")}));
        RegisteredDatabasesFile a(path());
        std::vector<TItemKind> list = a.load().databases;
        list.push_back(record("More", "/more.fdb"));
        auto other = std::make_unique<QLockFile>(path() + QStringLiteral(".lock"));
        QVERIFY(other->tryLock(0));
        a.setLockTimeout(200);
        QString error;
        QVERIFY(!a.save(list, &error));
        QVERIFY2(error.contains(QStringLiteral("outra instância")), qPrintable(error));
        QCOMPARE(registrations(path()), QStringList{"Base=/base.fdb"});

        a.setLockTimeout(20000);
        std::thread release([&] {
            QThread::msleep(300);
            other->unlock();
        });
        const bool saved = a.save(list, &error);
        release.join();
        QVERIFY2(saved, qPrintable(error));
        QCOMPARE(registrations(path()), (QStringList{"Base=/base.fdb", "More=/more.fdb"}));
        QVERIFY(!QFile::exists(path() + QStringLiteral(".lock")));
    }

    // Sections are keyed by connection name: two names differing only in case are one section.
    void duplicateSectionsMerge() {
        write(path(), "[Vendas]\nConnectioName=Vendas\nDatabaseName=/a.fdb\n[VENDAS]\nDatabaseName=/b.fdb\n");
        const auto loaded = RegisteredDatabases::load(path());
        QCOMPARE(loaded.databases.size(), size_t(1));
        QCOMPARE(loaded.databases[0].DatabaseName, QStringLiteral("/b.fdb"));
    }
};

QTEST_GUILESS_MAIN(TestRegisteredDatabases)
#include "tst_registereddatabases.moc"
