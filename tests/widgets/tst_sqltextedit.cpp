/*
 * A Qt Test suite for SqlTextEdit and its FirebirdSqlLexer. It loads text and known object names,
 * forces Scintilla to style the whole document, then reads the style at byte offsets to check
 * highlighting. It also checks the lexer's colours, fonts and margin, and drives autocompletion
 * through simulated key presses in a shown window. Each data-driven test pairs a _data method that
 * builds rows with a test method that fetches each row's columns.
 */
#include "widgets/FirebirdSqlLexer.h"
#include "widgets/SqlTextEdit.h"

#include <QFontInfo>
#include <QRegularExpression>
#include <QTest>

using qm::widgets::FirebirdSqlLexer;
using qm::widgets::SqlTextEdit;

class TestSqlTextEdit : public QObject {
    Q_OBJECT
private slots:
    void highlighting_data();
    void highlighting();
    void stateCarriesOverLines();
    void looks();
    void completion_data();
    void completion();
    void completionNeedsAMatchAndAnEditableText();

private:
    // Scintilla positions count UTF-8 bytes, not QChars, so the needle is searched in the encoded
    // text. "ação" takes 6 bytes, so later offsets sit 2 past their QString index. Each search
    // starts one past the previous hit, so occurrence 1 is the second match. The text must equal
    // the editor's content.
    static int styleAt(SqlTextEdit& edit, const QString& text, const QString& needle, int occurrence = 0) {
        const QByteArray bytes = text.toUtf8();
        qsizetype at = -1;
        for (int k = 0; k <= occurrence; ++k)
            at = bytes.indexOf(needle.toUtf8(), at + 1);
        Q_ASSERT(at >= 0);
        return int(edit.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(at)));
    }
    // Styles the range from 0 to the end (-1) right away, so styles can be read without the widget
    // ever painting.
    static void colourise(SqlTextEdit& edit) {
        edit.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    }
};

void TestSqlTextEdit::highlighting_data() {
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<int>("style");
    QTest::newRow("keyword") << "SELECT" << 0 << int(FirebirdSqlLexer::Keyword);
    QTest::newRow("lower-case keyword") << "where" << 0 << int(FirebirdSqlLexer::Keyword);
    QTest::newRow("table name") << "CUSTOMERS" << 0 << int(FirebirdSqlLexer::TableName);
    QTest::newRow("table name in lower case") << "customers" << 0 << int(FirebirdSqlLexer::TableName);
    QTest::newRow("system table with dollar") << "RDB$RELATIONS" << 0 << int(FirebirdSqlLexer::TableName);
    // The quoted name in the same case as a registered name is a TableName. The lower-case quoted
    // form falls back to QuotedIdentifier, while unquoted "customers" still matches.
    QTest::newRow("quoted table name") << "\"Order Lines\"" << 0 << int(FirebirdSqlLexer::TableName);
    QTest::newRow("quoted other name") << "\"order lines\"" << 0 << int(FirebirdSqlLexer::QuotedIdentifier);
    QTest::newRow("plain identifier") << "QTY" << 0 << int(FirebirdSqlLexer::Default);
    QTest::newRow("number") << "42" << 0 << int(FirebirdSqlLexer::Number);
    // The doubled quote is an escaped quote, so "-- no" stays inside the string. The next row
    // checks the part after the escape.
    QTest::newRow("string") << "'it''s -- no'" << 0 << int(FirebirdSqlLexer::String);
    QTest::newRow("inside the string") << "no'" << 0 << int(FirebirdSqlLexer::String);
    QTest::newRow("block comment") << "/* CUSTOMERS */" << 0 << int(FirebirdSqlLexer::Comment);
    // Occurrence 0 is the CUSTOMERS after FROM. Occurrence 1 is the one inside the block comment.
    QTest::newRow("table name in a comment") << "CUSTOMERS" << 1 << int(FirebirdSqlLexer::Comment);
    QTest::newRow("line comment") << "-- tail" << 0 << int(FirebirdSqlLexer::Comment);
    // DROP starts the line after "-- tail", so the line comment ends at the newline.
    QTest::newRow("after a line comment") << "DROP" << 0 << int(FirebirdSqlLexer::Keyword);
    QTest::newRow("operator") << "=" << 0 << int(FirebirdSqlLexer::Operator);
    // The lower-case non-ASCII name matches the registered "AÇÃO". The UNION row checks that
    // offsets stay aligned after multi-byte characters.
    QTest::newRow("non-ASCII table name") << "ação" << 0 << int(FirebirdSqlLexer::TableName);
    QTest::newRow("after a non-ASCII name") << "UNION" << 0 << int(FirebirdSqlLexer::Keyword);
}

void TestSqlTextEdit::highlighting() {
    QFETCH(QString, needle);
    QFETCH(int, occurrence);
    QFETCH(int, style);
    const QString text =
        "SELECT QTY FROM CUSTOMERS /* CUSTOMERS */ join customers where QTY = 42\n"
        "AND X = 'it''s -- no' -- tail\nDROP \"Order Lines\", \"order lines\", RDB$RELATIONS;\n"
        "SELECT * FROM ação UNION SELECT 1 FROM X";
    SqlTextEdit edit;
    edit.setObjectNames({"CUSTOMERS", "Order Lines", "RDB$RELATIONS", "AÇÃO"});
    edit.setText(text);
    colourise(edit);
    QCOMPARE(styleAt(edit, text, needle, occurrence), style);
}

void TestSqlTextEdit::stateCarriesOverLines() {
    SqlTextEdit edit;
    QString text = "SELECT 1\n/* a\nSELECT\n*/ SELECT 'x\nSELECT' FROM T";
    edit.setText(text);
    colourise(edit);
    QCOMPARE(styleAt(edit, text, "SELECT", 1), int(FirebirdSqlLexer::Comment));
    QCOMPARE(styleAt(edit, text, "SELECT", 2), int(FirebirdSqlLexer::Keyword));
    QCOMPARE(styleAt(edit, text, "SELECT", 3), int(FirebirdSqlLexer::String));
    QCOMPARE(styleAt(edit, text, "FROM"), int(FirebirdSqlLexer::Keyword));
    // Opening a comment on the first line turns the lines after it into comment, up to its end.
    edit.insertAt("/*", 0, 0);
    // Keeps the local copy identical to the editor, so styleAt offsets still line up.
    text.prepend("/*");
    colourise(edit);
    QCOMPARE(styleAt(edit, text, "SELECT", 0), int(FirebirdSqlLexer::Comment));
    QCOMPARE(styleAt(edit, text, "SELECT", 2), int(FirebirdSqlLexer::Keyword));
}

void TestSqlTextEdit::looks() {
    SqlTextEdit edit;
    FirebirdSqlLexer* lexer = edit.sqlLexer();
    QCOMPARE(lexer->color(FirebirdSqlLexer::Comment), QColor(15, 3, 213));
    QCOMPARE(lexer->color(FirebirdSqlLexer::TableName), QColor(0, 125, 0));
    QCOMPARE(lexer->paper(FirebirdSqlLexer::String), QColor(0, 255, 255));
    QVERIFY(lexer->font(FirebirdSqlLexer::Keyword).bold());
    QVERIFY(lexer->font(FirebirdSqlLexer::TableName).underline());
    QVERIFY(QFontInfo(lexer->font(FirebirdSqlLexer::Default)).fixedPitch());
    QCOMPARE(lexer->font(FirebirdSqlLexer::Default).pointSizeF(), 9.75);
    // Reads the flag from Scintilla itself, so the check covers what the widget applies and not
    // only the lexer's font.
    auto underline = [&] {
        return edit.SendScintilla(QsciScintillaBase::SCI_STYLEGETUNDERLINE,
                                  static_cast<unsigned long>(FirebirdSqlLexer::TableName));
    };
    QCOMPARE(underline(), 1L);
    edit.setTableNamesUnderlined(false);
    QCOMPARE(underline(), 0L);
    // Margin 0 shows line numbers and has been given a visible width.
    QCOMPARE(edit.marginType(0), QsciScintilla::NumberMargin);
    QVERIFY(edit.marginWidth(0) > 0);
}

void TestSqlTextEdit::completion_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ctrlSpace");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<int>("acceptKey");
    QTest::addColumn<QString>("result");
    // The four distinct words in the order the list is expected to show them. This differs from
    // the order completion() registers them, and that registration lists CUSTOMERS twice.
    const QStringList all{"CUSTOMERS", "CUSTOM_X", "Order Lines", "ORDERS"};
    // Rows with ctrlSpace true open the list with Ctrl+Space. The dot rows rely on typing "."
    // alone to open it.
    QTest::newRow("prefix with Tab") << "SELECT * FROM cus" << true << QStringList{"CUSTOMERS", "CUSTOM_X"}
                                     << int(Qt::Key_Tab) << "SELECT * FROM CUSTOMERS";
    QTest::newRow("typing narrows, Enter") << "SELECT * FROM customE" << true << QStringList{"CUSTOMERS"}
                                           << int(Qt::Key_Return) << "SELECT * FROM CUSTOMERS";
    QTest::newRow("empty prefix") << "SELECT * FROM " << true << all << int(Qt::Key_Tab)
                                  << "SELECT * FROM CUSTOMERS";
    // After "ORDERS." the candidates come from the qualified-words callback, which returns TOTAL
    // before ID, yet ID is expected first.
    QTest::newRow("after a dot") << "SELECT ORDERS." << false << QStringList{"ID", "TOTAL"}
                                 << int(Qt::Key_Return) << "SELECT ORDERS.ID";
    // A name containing a space is inserted wrapped in double quotes.
    QTest::newRow("name that needs quotes")
        << "SELECT * FROM ord" << true << QStringList{"Order Lines", "ORDERS"} << int(Qt::Key_Return)
        << "SELECT * FROM \"Order Lines\"";
    // When the opening quote is already typed, the accepted name ends up with one pair of quotes.
    QTest::newRow("after an opening quote")
        << "SELECT * FROM \"Ord" << true << QStringList{"Order Lines", "ORDERS"} << int(Qt::Key_Tab)
        << "SELECT * FROM \"Order Lines\"";
    QTest::newRow("after a dot with prefix")
        << "SELECT ORDERS.t" << false << QStringList{"TOTAL"} << int(Qt::Key_Tab) << "SELECT ORDERS.TOTAL";
}

void TestSqlTextEdit::completion() {
    QFETCH(QString, typed);
    QFETCH(bool, ctrlSpace);
    QFETCH(QStringList, offered);
    QFETCH(int, acceptKey);
    QFETCH(QString, result);

    SqlTextEdit edit;
    edit.setCompletionWords({"ORDERS", "CUSTOMERS", "CUSTOM_X", "CUSTOMERS", "Order Lines"});
    edit.setQualifiedWords([](const QString& table) {
        return table == "ORDERS" ? QStringList{"TOTAL", "ID"} : QStringList{};
    });
    edit.show();
    // Key events are only delivered reliably once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    // Type the text key by key so that "." and the narrowing go through the control's own handling.
    const qsizetype cut = ctrlSpace ? typed.size() - 1 : typed.size();
    for (qsizetype k = 0; k < typed.size(); ++k) {
        if (ctrlSpace && k == cut && !typed.endsWith(' '))
            QTest::keyClick(&edit, Qt::Key_Space, Qt::ControlModifier);
        QTest::keyClicks(&edit, QString(typed[k]));
    }
    // For a trailing space, the list opens after all text is typed, with an empty prefix.
    if (ctrlSpace && typed.endsWith(' '))
        QTest::keyClick(&edit, Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(edit.isCompletionActive());
    // Takes the text after the last space, dot or quote. "SELECT * FROM \"Ord" gives "Ord", and
    // "SELECT * FROM " gives "".
    const QString afterWord = typed.mid(typed.lastIndexOf(QRegularExpression("[ .\"]")) + 1);
    const QString qualifier = typed.contains('.') ? "ORDERS" : QString();
    QCOMPARE(edit.completionCandidates(afterWord, qualifier), offered);
    // The accept key inserts the first remaining candidate, and the list must then be closed.
    QTest::keyClick(&edit, Qt::Key(acceptKey));
    QCOMPARE(edit.text(), result);
    QVERIFY(!edit.isCompletionActive());
}

void TestSqlTextEdit::completionNeedsAMatchAndAnEditableText() {
    SqlTextEdit edit;
    edit.setObjectNames({"CUSTOMERS"}); // object names serve as completion words when none were given
    edit.setText("SELECT * FROM zz");
    // Column 16 is the end of the line, right after the partial word.
    edit.setCursorPosition(0, 16);
    QVERIFY(!edit.showCompletion());
    edit.setText("SELECT * FROM cu");
    edit.setCursorPosition(0, 16);
    QVERIFY(edit.showCompletion());
    // Closes the list that just opened, so the read-only check starts with no list showing.
    edit.SendScintilla(QsciScintillaBase::SCI_AUTOCCANCEL);
    edit.setReadOnly(true);
    QVERIFY(!edit.showCompletion());
    // Typing into the read-only editor must leave the text unchanged.
    QTest::keyClicks(&edit, "x");
    QCOMPARE(edit.text(), "SELECT * FROM cu");
}

QTEST_MAIN(TestSqlTextEdit)
#include "tst_sqltextedit.moc"
