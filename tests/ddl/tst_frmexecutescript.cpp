/*
 * Drives the modal script runner that RunDDL opens: each test first arms a whenShown watcher, then
 * calls RunDDL, which does not return until its dialog closes and reports whether the script was
 * committed. The watcher's action inspects and clicks the dialog's controls, found by object name,
 * while it is up. userTables then reads through a fresh attachment what the database kept, and
 * Ask's handler catches an error raised without the dialog. The watcher has to exist before RunDDL
 * is called, since the call blocks while the dialog is open.
 */
#include "ddl/TfrmExecuteScript.h"
#include "fb/Statement.h"
#include "support/Screenshots.h"
#include "support/TestDb.h"
#include "widgets/Ask.h"
#include "widgets/SqlTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using qm::ddl::RunDDL;

namespace {

// Runs `act` on the modal dialog once it is up (after the event loop shows it), while the returned
// watcher lives.
[[nodiscard]] std::unique_ptr<QTimer> whenShown(const std::function<void(QDialog*)>& act) {
    // Polls every 20 ms; the caller owns the timer, and destroying it at the end of the test stops
    // the polling.
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(20);
    // The raw timer pointer stays valid only while the returned unique_ptr lives.
    QObject::connect(timer.get(), &QTimer::timeout, [t = timer.get(), act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopping before act means a later tick cannot run act a second time on the same dialog.
        t->stop();
        act(dialog);
        // Every act closes the dialog; one that failed half-way must not leave the test hanging.
        if (dialog->isVisible())
            dialog->reject();
    });
    timer->start();
    return timer;
}

// A missing control aborts the whole run with qFatal, since a failed QVERIFY inside the act lambda
// would only leave the lambda.
template <typename T> T* child(QDialog* dialog, const char* name) {
    T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// Only committed user tables, read through a new attachment and sorted by name.
QStringList userTables(qm::test::TestDb& db) {
    fb::Attachment attachment = fb::Attachment::attach(db.params());
    fb::Transaction tr(attachment);
    fb::Statement st(tr);
    st.prepare("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1");
    st.execute();
    QStringList names;
    while (st.fetch())
        names << st.value(0).toString();
    return names;
}

} // namespace

class TestFrmExecuteScript : public QObject {
    Q_OBJECT
private slots:
    void emptyTextShowsNothing();
    void gravarCommits();
    void errorOffersOnlyCancelAndCopy();
    void escapeRollsBack();
    void escapeInTheTextAndCloseBoxCancel();
    void unreachableDatabaseShowsTheError();
};

void TestFrmExecuteScript::emptyTextShowsNothing() {
    bool shown = false;
    auto watcher = whenShown([&](QDialog* dialog) {
        shown = true;
        dialog->reject();
    });
    // Empty and whitespace-only text return false without ever opening the dialog.
    QVERIFY(!RunDDL("/nowhere.fdb", "SYSDBA", "", "", "", "x", "", true));
    QVERIFY(!RunDDL("/nowhere.fdb", "SYSDBA", "", "", " \n ", "x", "", true));
    // 60 ms covers three watcher ticks, enough for a dialog to have shown if one had opened.
    QTest::qWait(60);
    QVERIFY(!shown);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestFrmExecuteScript::gravarCommits() {
    qm::test::TestDb db;
    db.exec({"CREATE TABLE OLD_ONE (X INT)"});
    db.detach();
    const QString ddl = "CREATE TABLE A (X INT);\nCREATE TABLE B (Y INT);";
    auto watcher = whenShown([&](QDialog* dialog) {
        QCOMPARE(dialog->objectName(), "frmExecuteScript");
        QCOMPARE(dialog->windowTitle(), "Executor de Script - Criar tabela A");
        auto* syn = child<qm::widgets::SqlTextEdit>(dialog, "synDDL");
        QCOMPARE(syn->text(), ddl);
        QVERIFY(syn->isReadOnly());
        // The editor's object names include the run's own new tables A and B next to the existing
        // OLD_ONE.
        QCOMPARE(syn->objectNames(), (QStringList{"A", "B", "OLD_ONE"}));
        QVERIFY(child<QPlainTextEdit>(dialog, "mmErrorInfo")->toPlainText().isEmpty());
        // Before any error, buttons 1 (Gravar) and 2 are shown and button 3 is hidden.
        QVERIFY(child<QPushButton>(dialog, "SpTBXButton1")->isVisible());
        QVERIFY(child<QPushButton>(dialog, "SpTBXButton2")->isVisible());
        QVERIFY(!child<QPushButton>(dialog, "SpTBXButton3")->isVisible());
        QCOMPARE(child<QPushButton>(dialog, "SpTBXButton1")->text(), "Gravar");
        QTest::mouseClick(child<QPushButton>(dialog, "SpTBXButton1"), Qt::LeftButton);
    });
    // Clicking Gravar commits: RunDDL returns true and both tables are kept.
    QVERIFY(RunDDL(db.path(), "SYSDBA", "", "", ddl, "Criar tabela A", "", true));
    QCOMPARE(userTables(db), (QStringList{"A", "B", "OLD_ONE"}));
}

void TestFrmExecuteScript::errorOffersOnlyCancelAndCopy() {
    qm::test::TestDb db;
    db.detach();
    QString memo;
    bool stillOpenAfterCopy = false;
    auto watcher = whenShown([&](QDialog* dialog) {
        auto* gravar = child<QPushButton>(dialog, "SpTBXButton1");
        auto* copy = child<QPushButton>(dialog, "SpTBXButton3");
        memo = child<QPlainTextEdit>(dialog, "mmErrorInfo")->toPlainText();
        // After a failed statement Gravar is hidden, and Copiar Erro copies the error text to the
        // clipboard without closing the dialog; button 2 then cancels.
        QVERIFY(!gravar->isVisible());
        QVERIFY(copy->isVisible());
        QCOMPARE(copy->text(), "Copiar Erro");
        QTest::mouseClick(copy, Qt::LeftButton);
        stillOpenAfterCopy = dialog->isVisible();
        QCOMPARE(QApplication::clipboard()->text(), memo);
        QTest::mouseClick(child<QPushButton>(dialog, "SpTBXButton2"), Qt::LeftButton);
    });
    QVERIFY(
        !RunDDL(db.path(), "SYSDBA", "", "",
                "CREATE TABLE A (X INT); CREATE TABLE B (Y INT); DROP TABLE NOPE; CREATE TABLE C (Z INT);",
                "Apagar tabela NOPE", "", true));
    QVERIFY(stillOpenAfterCopy);
    QVERIFY2(memo.contains("NOPE"), qPrintable(memo));
    // The error text is shown trimmed of leading spaces and trailing line breaks.
    QVERIFY(!memo.startsWith(' ') && !memo.endsWith('\n'));
    // The tables created before the failing DROP were rolled back too.
    QCOMPARE(userTables(db), QStringList{});
}

void TestFrmExecuteScript::escapeRollsBack() {
    qm::test::TestDb db;
    db.detach();
    // Escape rejects the dialog, so RunDDL returns false and table A is not kept.
    auto watcher = whenShown([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    QVERIFY(!RunDDL(db.path(), "SYSDBA", "", "", "CREATE TABLE A (X INT)", "A", "", false));
    QCOMPARE(userTables(db), QStringList{});
}

// The DDL text has the focus when the dialog opens: Escape there cancels too, and the dialog has a close
// box that does the same.
void TestFrmExecuteScript::escapeInTheTextAndCloseBoxCancel() {
    qm::test::TestDb db;
    db.detach();
    bool closeBox = false;
    bool escaped = false;
    auto escape = whenShown([&](QDialog* dialog) {
        // The close box is read from the window flags before Escape is pressed in the text.
        closeBox = dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint);
        auto* text = dialog->findChild<QWidget*>("synDDL");
        text->setFocus();
        qm::test::saveScreenshot(dialog, "ddl-run-dialog");
        QTest::keyClick(text, Qt::Key_Escape);
        escaped = !dialog->isVisible();
    });
    QVERIFY(!RunDDL(db.path(), "SYSDBA", "", "", "CREATE TABLE A (X INT)", "A", "", false));
    QVERIFY(closeBox);
    QVERIFY(escaped);
    bool closed = false;
    // close() returning true means the dialog accepted closing, and that cancels the run as Escape
    // does.
    auto close = whenShown([&](QDialog* dialog) { closed = dialog->close(); });
    QVERIFY(!RunDDL(db.path(), "SYSDBA", "", "", "CREATE TABLE B (X INT)", "B", "", false));
    QVERIFY(closed);
    QCOMPARE(userTables(db), QStringList{});
}

void TestFrmExecuteScript::unreachableDatabaseShowsTheError() {
    auto dir = qm::test::makeTempDir();
    QStringList shownErrors;
    // The handler captures the local list by reference, so it is cleared again right after RunDDL.
    qm::widgets::Ask::setHandler([&](const qm::widgets::Ask::Request& r) {
        shownErrors << r.text;
        return qm::widgets::Ask::Answer{};
    });
    bool dialogShown = false;
    auto watcher = whenShown([&](QDialog* dialog) {
        dialogShown = true;
        dialog->reject();
    });
    QVERIFY(!RunDDL(dir->filePath("missing.fdb"), "SYSDBA", "", "", "DROP TABLE A;", "x", "", true));
    qm::widgets::Ask::setHandler({});
    QTest::qWait(60);
    QVERIFY(!dialogShown);
    // An unreachable file gives exactly one Ask error naming missing.fdb and no dialog at all.
    QCOMPARE(shownErrors.size(), 1);
    QVERIFY2(shownErrors.first().contains("missing.fdb"), qPrintable(shownErrors.first()));
}

QTEST_MAIN(TestFrmExecuteScript)
#include "tst_frmexecutescript.moc"
