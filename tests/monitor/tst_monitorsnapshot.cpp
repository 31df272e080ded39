/*
 * Checks monitoring snapshots and the cancel and disconnect actions against a local server. The
 * suite is skipped when no server is available. One attachment, own, is opened once and used for
 * every snapshot and action. Each test adds fixture attachments: an idle one with an open
 * transaction and a prepared SELECT 42, or a busy one running an EXECUTE BLOCK. It then reads
 * snapshots through own and checks the attachment, statement and transaction tables and the header
 * figures. The action tests read again afterwards to see which attachments and statements remain.
 */
#include "monitor/MonitorActions.h"
#include "monitor/MonitorFixtures.h"
#include "monitor/MonitorSnapshot.h"

#include <QScopeGuard>
#include <QTest>

using namespace qm::monitor;
using qm::test::IdleAttachment;
using qm::test::LongStatement;
using qm::test::ServerDb;

// Registers ActionOutcome with the meta-type system so that refusals_data can add it as a column
// and refusals can QFETCH it.
Q_DECLARE_METATYPE(qm::monitor::ActionOutcome)

// Monitoring snapshots and the cancel/disconnect requests, against the local server with attachments
// that really run.
class TestMonitorSnapshot : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerDb> db;
    // Every snapshot and action in the suite goes through this attachment. Its id must come back
    // as ownAttachment, and the refusals test checks that it is still attached afterwards.
    fb::Attachment own;

    // The statement row of an attachment whose text starts with the given words, -1 when none.
    static int statementRow(const MonitorSnapshot& s, qint64 attachment, const QString& start) {
        // Scans the rows linearly and returns the first one whose ATTACHMENT_ID equals the id as
        // an int64 value and whose SQL_TEXT begins with the given prefix.
        for (int r = 0; r < int(s.statements.rows.size()); ++r)
            if (s.statements.value(r, "ATTACHMENT_ID") == fb::Value(int64_t(attachment)) &&
                s.statements.value(r, "SQL_TEXT").toString().startsWith(start))
                return r;
        return -1;
    }

    // Waits until the long statement shows as running.
    MonitorSnapshot snapshotWithRunning(const LongStatement& running) {
        MonitorSnapshot s;
        // Polls up to 200 times, 50 ms apart, which is about 10 seconds. If the statement never
        // shows as ACTIVE, the last snapshot is returned anyway, so the caller's row checks fail
        // instead of the test hanging.
        for (int i = 0; i < 200; ++i) {
            s = MonitorSnapshot::read(own);
            const int r = statementRow(s, running.id, "EXECUTE BLOCK");
            if (r >= 0 && s.statements.value(r, "STATE").toString() == "ACTIVE")
                return s;
            QThread::msleep(50);
        }
        return s;
    }

private Q_SLOTS:
    // The server fixture is made first. If it reports no server, QSKIP in initTestCase skips every
    // test in the suite.
    void initTestCase() {
        db = std::make_unique<ServerDb>();
        if (!db->available())
            QSKIP("no local server (QM_TEST_SERVER)");
        own = db->attach();
    }
    // Releases own before resetting db, so the attachment ends before the fixture it was made
    // from.
    void cleanupTestCase() {
        own = {};
        db.reset();
    }

    void listsAttachmentsStatementsAndFigures() {
        IdleAttachment idle(*db);
        LongStatement running(*db);
        MonitorSnapshot s = snapshotWithRunning(running);
        SnapshotOptions withPlans;
        withPlans.plans = true;

        // Every attachment once, ours marked as our own.
        QCOMPARE(s.ownAttachment, qm::test::connectionId(own));
        // Exactly three attachments means own, the idle fixture and the running fixture. No other
        // attachment may be open on this database during the test.
        QCOMPARE(s.attachments.rows.size(), size_t(3));
        for (const qint64 id : {s.ownAttachment, idle.id, running.id}) {
            const int r = s.attachments.findRow("ATTACHMENT_ID", id);
            QVERIFY2(r >= 0, qPrintable(QString::number(id)));
            QCOMPARE(s.attachments.value(r, "OWN"), fb::Value(id == s.ownAttachment));
            QCOMPARE(s.attachments.value(r, "USER_NAME").toString(), db->server().user.toUpper());
            QCOMPARE(s.attachments.value(r, "CHARACTER_SET").toString(), QStringLiteral("UTF8"));
            QVERIFY(!s.attachments.value(r, "FETCHES").isNull());
            QVERIFY(!s.attachments.value(r, "MEMORY_USED").isNull());
        }
        // STAT_ID must not appear among the attachment columns. REMOTE_ADDRESS is checked only on
        // row 0, since every attachment here goes through the server.
        QVERIFY(s.attachments.column("STAT_ID") < 0);
        QVERIFY(!s.attachments.value(0, "REMOTE_ADDRESS").isNull());

        // Both statements with their text and state; the running one with its time and work so far.
        const int longRow = statementRow(s, running.id, "EXECUTE BLOCK");
        const int idleRow = statementRow(s, idle.id, "SELECT 42");
        QVERIFY(longRow >= 0 && idleRow >= 0);
        QCOMPARE(s.statements.value(longRow, "STATE").toString(), QStringLiteral("ACTIVE"));
        QCOMPARE(s.statements.value(longRow, "SQL_TEXT").toString(), QString::fromLatin1(LongStatement::Sql));
        // Only the running statement has an elapsed time, as an int64. The idle one has null.
        QVERIFY(s.statements.value(longRow, "ELAPSED_MS").is<int64_t>());
        QCOMPARE(s.statements.value(idleRow, "STATE").toString(), QStringLiteral("IDLE"));
        QVERIFY(s.statements.value(idleRow, "ELAPSED_MS").isNull());
        // With default options, no plan column and no separate long-text column exist.
        QVERIFY(s.statements.column("EXPLAINED_PLAN") < 0);
        QVERIFY(s.statements.column("SQL_TEXT_LONG") < 0);

        // A text longer than a row holds comes whole, beside short ones.
        fb::Transaction tr(own);
        fb::Statement longText(tr);
        const QString longSql =
            QStringLiteral("SELECT 1 AS LONG_ONE FROM RDB$DATABASE /* %1 */").arg(QString(9000, u'ç'));
        // The statement is only prepared, never executed. tr and longText stay alive until the end
        // of the test, so it is still listed on own's attachment.
        longText.prepare(longSql);
        s = MonitorSnapshot::read(own);
        QCOMPARE(s.statements.value(statementRow(s, s.ownAttachment, "SELECT 1 AS LONG_ONE"), "SQL_TEXT")
                     .toString(),
                 longSql);
        QCOMPARE(s.statements.value(statementRow(s, idle.id, "SELECT 42"), "SQL_TEXT").toString(),
                 QString::fromLatin1(IdleAttachment::Sql));

        // The idle attachment's open transaction holds the oldest active marker.
        const HeaderFigures& h = s.header;
        // The header markers must be ordered: oldest interesting ≤ oldest active < next
        // transaction.
        QVERIFY(h.oldestInteresting <= h.oldestActive && h.oldestActive < h.nextTransaction);
        // With the idle fixture's transaction still open, openGap() is expected to be positive.
        QVERIFY(h.openGap() > 0);
        QCOMPARE(h.oldestActiveAttachment, idle.id);
        QVERIFY(h.oldestActiveStarted.isValid());
        const int oat = s.transactions.findRow("TRANSACTION_ID", h.oldestActive);
        QVERIFY(oat >= 0);
        QVERIFY(s.transactions.value(oat, "MARKERS").toString().contains("OAT"));
        QCOMPARE(s.transactions.value(oat, "ATTACHMENT_ID"), fb::Value(int64_t(idle.id)));
        QCOMPARE(s.transactions.value(oat, "ISOLATION").toString(),
                 QStringLiteral("READ COMMITTED RECORD_VERSION"));

        // Plans only when asked; the running loop has none, a query does.
        s = MonitorSnapshot::read(own, withPlans);
        const int planned = statementRow(s, idle.id, "SELECT 42");
        QVERIFY(s.statements.value(planned, "EXPLAINED_PLAN").toString().contains("RDB$DATABASE"));

        SnapshotOptions bare;
        // The chained assignment turns off both transactions and statements. The attachments are
        // still read, so the count stays at three.
        bare.transactions = bare.statements = false;
        s = MonitorSnapshot::read(own, bare);
        QVERIFY(s.transactions.rows.empty() && s.statements.rows.empty());
        QCOMPARE(s.attachments.rows.size(), size_t(3));
    }

    void cancelEndsOnlyTheStatement() {
        LongStatement running(*db);
        const MonitorSnapshot s = snapshotWithRunning(running);
        const int r = statementRow(s, running.id, "EXECUTE BLOCK");
        QVERIFY(r >= 0);
        const qint64 statement = s.statements.value(r, "STATEMENT_ID").as<int64_t>();
        // Cancelling by STATEMENT_ID ends the EXECUTE BLOCK with an error containing "cancelled".
        // The check at the end confirms the attachment itself stays.
        QCOMPARE(MonitorActions::cancelStatement(own, statement), ActionOutcome::Done);
        QVERIFY(running.waitDone());
        QVERIFY2(running.cancelled(), qPrintable(running.error()));
        QVERIFY(running.error().contains("cancelled"));
        // The attachment stays.
        QVERIFY(MonitorSnapshot::read(own).attachments.findRow("ATTACHMENT_ID", running.id) >= 0);
    }

    void disconnectEndsTheAttachment() {
        IdleAttachment idle(*db);
        // After the disconnect, the attachment is gone from a new snapshot. Any call on the
        // fixture's own handle then throws an error mentioning "shutdown".
        QCOMPARE(MonitorActions::disconnect(own, idle.id), ActionOutcome::Done);
        QVERIFY(MonitorSnapshot::read(own).attachments.findRow("ATTACHMENT_ID", idle.id) < 0);
        try {
            qm::test::connectionId(idle.attachment);
            QFAIL("the disconnected attachment still answers");
        } catch (const fb::Error& e) {
            QVERIFY2(e.message().contains("shutdown"), qPrintable(e.message()));
        }
        // Once gone, it is not found again.
        QCOMPARE(MonitorActions::disconnect(own, idle.id), ActionOutcome::NotFound);
    }

    // Four refusals: own's attachment and own's statement are refused with OwnAttachment, and ids
    // the server does not know give NotFound.
    void refusals_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<ActionOutcome>("outcome");
        QTest::newRow("own attachment") << "own attachment" << ActionOutcome::OwnAttachment;
        QTest::newRow("own statement") << "own statement" << ActionOutcome::OwnAttachment;
        QTest::newRow("unknown attachment") << "unknown attachment" << ActionOutcome::NotFound;
        QTest::newRow("unknown statement") << "unknown statement" << ActionOutcome::NotFound;
    }
    void refusals() {
        QFETCH(QString, target);
        QFETCH(ActionOutcome, outcome);
        // A statement of our own attachment, prepared and idle.
        fb::Transaction tr(own);
        fb::Statement mine(tr);
        mine.prepare(QStringLiteral("SELECT 7 AS MINE FROM RDB$DATABASE"));
        const MonitorSnapshot s = MonitorSnapshot::read(own);
        const int r = statementRow(s, s.ownAttachment, "SELECT 7 AS MINE");
        QVERIFY(r >= 0);
        // Taken to be an id with no attachment or statement behind it.
        const qint64 unknown = 999999999;
        ActionOutcome got{};
        if (target == "own attachment")
            got = MonitorActions::disconnect(own, s.ownAttachment);
        else if (target == "own statement")
            got = MonitorActions::cancelStatement(own, s.statements.value(r, "STATEMENT_ID").as<int64_t>());
        else if (target == "unknown attachment")
            got = MonitorActions::disconnect(own, unknown);
        else
            got = MonitorActions::cancelStatement(own, unknown);
        QCOMPARE(got, outcome);
        // After any refusal, own must still be attached with the same connection id as in the
        // snapshot.
        QVERIFY(own.isAttached());
        QCOMPARE(qm::test::connectionId(own), s.ownAttachment);
    }

    // A user without administrator rights sees only their own attachments and cannot end another's.
    void userWithoutRights() {
        const QString user = QStringLiteral("QM_MONITOR_PLAIN");
        const QString password = QStringLiteral("plain1");
        try {
            fb::Transaction tr(own);
            // CREATE OR ALTER reuses a user of that name if one already exists. If creating the
            // user fails, the test is skipped rather than failed.
            tr.executeImmediate(QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2'").arg(user, password));
            tr.commit();
        } catch (const fb::Error& e) {
            QSKIP(qPrintable(QStringLiteral("cannot create a user: ") + e.message()));
        }
        // The guard drops the user when the function returns, including an early return from a
        // failed QVERIFY. A failing DROP is only logged as a warning.
        auto dropUser = qScopeGuard([&] {
            try {
                fb::Transaction tr(own);
                tr.executeImmediate(QStringLiteral("DROP USER ") + user);
                tr.commit();
            } catch (const fb::Error& e) {
                qWarning("%s", qPrintable(e.message()));
            }
        });
        {
            // The inner block destroys plain and other before the guard at function end drops the
            // user.
            IdleAttachment other(*db);
            fb::Attachment plain = fb::Attachment::attach(db->params(user, password));
            const MonitorSnapshot s = MonitorSnapshot::read(plain);
            // Attached as the plain user, only that user's own attachment is listed, so the
            // fixture's attachment made by the administrator is not.
            QCOMPARE(s.attachments.rows.size(), size_t(1));
            QCOMPARE(s.attachments.value(0, "USER_NAME").toString(), user);
            QCOMPARE(s.attachments.value(0, "OWN"), fb::Value(true));
            // The other attachment is invisible to the plain user, so disconnect returns NotFound.
            // The following line shows that attachment still answers.
            QCOMPARE(MonitorActions::disconnect(plain, other.id), ActionOutcome::NotFound);
            QCOMPARE(qm::test::connectionId(other.attachment), other.id);
        }
    }
};

// Uses a non-GUI application, because these tests create no widgets.
QTEST_GUILESS_MAIN(TestMonitorSnapshot)
#include "tst_monitorsnapshot.moc"
