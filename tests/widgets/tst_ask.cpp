/*
 * Checks the dialog front end and the window-bar button without opening any dialog. `filters`
 * checks how `Ask::qtFilter` turns a bar-separated filter of description and pattern pairs into
 * the Qt `;;` form. `handlerAnswers` installs a handler through `Ask::setHandler`, so each
 * question, error and save request reaches a lambda as an `Ask::Request` and returns its scripted
 * `Ask::Answer`. `windowButton` checks that a `TWBButton` is checkable, reports its form when
 * clicked, and carries the tag given last in its constructor, like the separator from
 * `makeWindowBarSeparator`.
 */
#include "widgets/Ask.h"
#include "widgets/TWBButton.h"

#include <QWidget>
#include <QtTest>

using namespace qm;
using namespace qm::widgets;

class TestAsk : public QObject {
    Q_OBJECT
private slots:
    void filters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        // Pairs are joined by ";;"; a description that already shows its pattern in parentheses
        // keeps it as written.
        QTest::newRow("two") << "Banco de dados Firebird (*.FDB)|*.FDB|Todos os Arquivos (*.*)|*.*"
                             << "Banco de dados Firebird (*.FDB);;Todos os Arquivos (*.*)";
        // A description without its pattern gets the pattern appended in parentheses.
        QTest::newRow("no description pattern") << "DLL|*.dll"
                                                << "DLL (*.dll)";
        // Masks separated by ";" in the pattern are separated by spaces inside the parentheses.
        QTest::newRow("several masks") << "Scripts|*.sql;*.txt"
                                       << "Scripts (*.sql *.txt)";
        // A lone part with no pattern yields an empty Qt filter.
        QTest::newRow("odd") << "Dangling"
                             << "";
    }
    void filters() {
        QFETCH(QString, filter);
        QFETCH(QString, qt);
        QCOMPARE(Ask::qtFilter(filter), qt);
    }

    void handlerAnswers() {
        QList<Ask::Request> seen;
        Ask::setHandler([&](const Ask::Request& r) {
            seen << r;
            // Only the text "sim?" is answered yes; every request gets "/x.sql" as its file.
            return Ask::Answer{r.text == QStringLiteral("sim?"), QStringLiteral("/x.sql")};
        });
        QVERIFY(Ask::question(nullptr, QStringLiteral("sim?"), QStringLiteral("T")));
        QVERIFY(!Ask::question(nullptr, QStringLiteral("não?"), QStringLiteral("T")));
        Ask::error(nullptr, QStringLiteral("falhou"));
        QCOMPARE(Ask::saveFile(nullptr, QStringLiteral("Salvar"), QStringLiteral("SQL|*.sql")),
                 QStringLiteral("/x.sql"));
        // Two questions, one error and one save: the error is the third request.
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen[2].kind, Ask::Kind::Message);
        QCOMPARE(seen[2].title, QStringLiteral("Erro"));
        QCOMPARE(seen[2].icon, Ask::Icon::Error);
        QCOMPARE(seen[3].kind, Ask::Kind::SaveFile);
        // Clearing the handler keeps later tests from reaching this lambda and its dead `seen`
        // reference.
        Ask::setHandler({});
    }

    void windowButton() {
        QWidget form;
        // The last two arguments are tags; this test expects the button to report 7 and the
        // separator to report 42.
        TWBButton b(QIcon(), QStringLiteral("Tabela"), &form, 42, 7);
        QWidget* activated = nullptr;
        connect(&b, &TWBButton::activateForm, this, [&](QWidget* w) { activated = w; });
        QVERIFY(b.isCheckable());
        b.click();
        QVERIFY(b.isChecked());
        QCOMPARE(activated, &form);
        QCOMPARE(windowBarTag(&b), 7);
        std::unique_ptr<QAction> sep(makeWindowBarSeparator(42, nullptr));
        QVERIFY(sep->isSeparator());
        QCOMPARE(windowBarTag(sep.get()), 42);
    }
};

QTEST_MAIN(TestAsk)
#include "tst_ask.moc"
