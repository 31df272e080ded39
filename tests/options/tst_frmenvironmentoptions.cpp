// The environment options dialog reads and writes "Config.ini", previews the grid looks and uses a new
// language for the windows opened after it; the about box tells the versions in use; the main window's
// "Construtor de Consultas", "Configurações Padrões" and "Sobre" commands open their windows.
#include "app/ProgramWindows.h"
#include "core/IniFile.h"
#include "core/Language.h"
#include "core/ProgramHome.h"
#include "options/AboutInfo.h"
#include "options/FileAssociations.h"
#include "options/TfrmEnvironmentOptions.h"
#include "options/TfrmSobre.h"
#include "shell/TfrmPrincipal.h"
#include "support/Screenshots.h"
#include "support/TestDb.h"
#include "widgets/Ask.h"
#include "widgets/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

using namespace qm;
using namespace qm::options;

// Each test starts from an empty program home and private XDG folders made in init. Config.ini is
// written directly when a test needs a starting state, and read back from disk after a dialog
// closes.
class TestFrmEnvironmentOptions : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readsConfig_data();
    void readsConfig();
    void okWritesCancelDoesNot();
    void associationsFollowTheBoxes();
    void gridLookPreview();
    void programGridsTakeTheChosenLook_data();
    void programGridsTakeTheChosenLook();
    void aboutBox();
    void mainWindowCommands();

private:
    // Replaces the whole content of Config.ini. The QFile closes when the helper returns, so a
    // dialog built afterwards reads the full text. A failing QVERIFY here only returns from the
    // helper.
    void writeConfig(const QString& text) {
        QFile f(core::home::configPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // Opens the file anew on each call, so it sees what a dialog has just written rather than any
    // cached state.
    QString config(const QString& section, const QString& key) {
        return core::IniFile(core::home::configPath()).value(section, key);
    }

    std::unique_ptr<QTemporaryDir> m_home;
    // Every question the dialogs ask, in the order asked, as recorded by the handler set in init.
    QList<widgets::Ask::Request> m_asked;
};

// Each test gets a new temporary home with XDG data and config inside it, so association files
// land there too. The data directory is the source tree, the language starts as Portuguese, and
// every question is recorded and answered with a default Answer.
void TestFrmEnvironmentOptions::init() {
    m_home = test::makeTempDir();
    core::home::setHome(m_home->path());
    core::home::setDataDir(QStringLiteral(QM_SOURCE_DIR));
    qputenv("XDG_DATA_HOME", m_home->filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home->filePath("config").toUtf8());
    // Language is process-wide state, and okWritesCancelDoesNot switches it to English; resetting
    // it here keeps the Portuguese titles the other tests compare.
    useLanguageNow(core::LanguageState::Portuguese);
    m_asked.clear();
    widgets::Ask::setHandler([this](const widgets::Ask::Request& r) {
        m_asked << r;
        return widgets::Ask::Answer{};
    });
}

// Restores Portuguese even when a test failed midway, and drops the handler that captures this.
void TestFrmEnvironmentOptions::cleanup() {
    useLanguageNow(core::LanguageState::Portuguese);
    widgets::Ask::setHandler({});
}

// With no file or no usable value, the language index is 1, every box is unchecked and no look is
// selected. An empty ini means no file is written at all.
void TestFrmEnvironmentOptions::readsConfig_data() {
    QTest::addColumn<QString>("ini");
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("gdb");
    QTest::addColumn<bool>("fdb");
    QTest::addColumn<bool>("quickFilter");
    QTest::addColumn<QString>("look"); // empty: nothing selected
    QTest::newRow("no file") << "" << 1 << false << false << false << "";
    QTest::newRow("all set, look in other case")
        << "[DEFAULT]\nLanguageID=0\n[ASSOCIATIONS]\nGDB=True\nFDB=True\n[OPCOES_GRID]\nFILTRA_RAPIDA=True\n"
           "CURRENT=blue\n"
        << 0 << true << true << true << "Blue";
    // Only the exact text "True" checks a box: "true", "1" and "yes" all read as unchecked.
    // Office2010Black is shown as the listed look "Black".
    QTest::newRow("only exactly True counts; a classic look maps")
        << "[ASSOCIATIONS]\nGDB=true\nFDB=1\n[OPCOES_GRID]\nFILTRA_RAPIDA=yes\nCURRENT=Office2010Black\n"
        << 1 << false << false << false << "Black";
    // An unknown name leaves the combo with no selection, so its text is empty and its index is
    // negative.
    QTest::newRow("unknown look") << "[OPCOES_GRID]\nCURRENT=Bogus\n" << 1 << false << false << false << "";
}

void TestFrmEnvironmentOptions::readsConfig() {
    QFETCH(QString, ini);
    QFETCH(int, language);
    QFETCH(bool, gdb);
    QFETCH(bool, fdb);
    QFETCH(bool, quickFilter);
    QFETCH(QString, look);
    if (!ini.isEmpty())
        writeConfig(ini);
    TfrmEnvironmentOptions d;
    QCOMPARE(d.spLanguage->currentIndex(), language);
    QCOMPARE(d.chkGdb->isChecked(), gdb);
    QCOMPARE(d.chkFdb->isChecked(), fdb);
    QCOMPARE(d.chkFiltraRap->isChecked(), quickFilter);
    QCOMPARE(d.cbTema->currentText(), look);
    // A non-empty look must be a real selection, not just text, and an empty one must be no
    // selection at all.
    QCOMPARE(d.cbTema->currentIndex() < 0, look.isEmpty());
}

// The starting file holds an unknown look and a foreign section; both are checked after the OK
// further down.
void TestFrmEnvironmentOptions::okWritesCancelDoesNot() {
    writeConfig("[DEFAULT]\nLanguageID=0\nLanguageFile=Portuguese\n[OPCOES_GRID]\nCURRENT=Bogus\n[FirstOpen]"
                "\nVALUE=1\n");
    {
        TfrmEnvironmentOptions d;
        d.spLanguage->setCurrentIndex(1);
        d.chkFiltraRap->setChecked(true);
        // SpTBXButton2 closes the dialog without saving: the language change made above must not
        // reach the file.
        d.SpTBXButton2->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
    QCOMPARE(config("DEFAULT", "LanguageID"), QString("0"));

    TfrmEnvironmentOptions d;
    d.show();
    test::saveScreenshot(&d, QStringLiteral("options"));
    d.spLanguage->setCurrentIndex(1);
    d.chkFiltraRap->setChecked(true);
    // SpTBXButton1 accepts and writes. The language moves from index 0 to 1, and the quick filter
    // box was ticked just above.
    d.SpTBXButton1->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(config("DEFAULT", "LanguageID"), QString("1"));
    QCOMPARE(config("DEFAULT", "LanguageFile"), core::home::englishLanguageFile());
    QVERIFY(QFile::exists(core::home::englishLanguageFile()));
    QCOMPARE(config("OPCOES_GRID", "FILTRA_RAPIDA"), QString("True"));
    // GDB was absent from the file and its box unchecked, yet it is written out as "False".
    QCOMPARE(config("ASSOCIATIONS", "GDB"), QString("False"));
    // An unknown look stays unselected and is written as the empty text; other sections stay.
    QCOMPARE(config("OPCOES_GRID", "CURRENT"), QString());
    QCOMPARE(config("FirstOpen", "VALUE"), QString("1"));
    // No association was asked for: nothing installed.
    QVERIFY(!QFile::exists(associations::desktopEntryPath()));

    // The new language is used by windows opened from now on, and the user is told so.
    QCOMPARE(m_asked.size(), 1);
    // After the OK, the current language is the English file. Windows built from now on, such as
    // the about box and a second options dialog, come up in English; the dialogs built earlier
    // were Portuguese.
    QCOMPARE(core::lang().LanguageFile, core::home::englishLanguageFile());
    TfrmSobre about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About Quillmarsh"));
    TfrmEnvironmentOptions english;
    QCOMPARE(english.windowTitle(), QStringLiteral("Default Settings"));
    QCOMPARE(english.chkFdb->text(), QStringLiteral("Associate '.fdb' with Quillmarsh"));
    english.show();
    test::saveScreenshot(&english, QStringLiteral("options-english"));
}

// With the FDB box ticked, OK writes True and installs the desktop entry in the XDG folder set in
// init. A new dialog reads the box back as ticked, and unticking it with OK removes the entry
// again.
void TestFrmEnvironmentOptions::associationsFollowTheBoxes() {
    TfrmEnvironmentOptions d;
    d.chkFdb->setChecked(true);
    d.SpTBXButton1->click();
    QCOMPARE(config("ASSOCIATIONS", "FDB"), QString("True"));
    QVERIFY(QFile::exists(associations::desktopEntryPath()));
    TfrmEnvironmentOptions again;
    QVERIFY(again.chkFdb->isChecked());
    again.chkFdb->setChecked(false);
    again.SpTBXButton1->click();
    QVERIFY(!QFile::exists(associations::desktopEntryPath()));
}

// cxTema is the preview grid, and its Normal palette base is taken before any look is chosen.
void TestFrmEnvironmentOptions::gridLookPreview() {
    TfrmEnvironmentOptions d;
    const QColor nativeBase = d.cxTema->palette().color(QPalette::Base);
    d.cbTema->setCurrentText(QStringLiteral("Black"));
    // Black must give a dark base (lightness below 80 on Qt's 0 to 255 scale) and set a style
    // sheet. Normal must restore the native base and clear the sheet.
    QVERIFY(d.cxTema->palette().color(QPalette::Base).lightness() < 80);
    QVERIFY(!d.cxTema->styleSheet().isEmpty());
    d.show();
    test::saveScreenshot(&d, QStringLiteral("options-black"));
    d.cbTema->setCurrentText(QStringLiteral("Normal"));
    QCOMPARE(d.cxTema->palette().color(QPalette::Base), nativeBase);
    QVERIFY(d.cxTema->styleSheet().isEmpty());
    // Every listed look but "Normal" paints something of its own.
    for (const QString& look : gridLooks())
        QCOMPARE(gridLookColours(look).native(), look == QLatin1String("Normal"));
}

// Each row names a look as written to the file and the base colour the grids must then show. An
// empty base means the native colour of a plain table.
void TestFrmEnvironmentOptions::programGridsTakeTheChosenLook_data() {
    QTest::addColumn<QString>("look");
    QTest::addColumn<QString>("base"); // empty: the native colour
    QTest::newRow("listed look") << "Blue"
                                 << "#f3f8fe";
    QTest::newRow("other name of a look") << "Office2010Black"
                                          << "#2b2b2b";
    QTest::newRow("native") << "Normal"
                            << "";
}

// The look chosen in the options paints the grids of the windows opened afterwards: the data grid's rows
// and the plain table grids alike.
void TestFrmEnvironmentOptions::programGridsTakeTheChosenLook() {
    QFETCH(QString, look);
    QFETCH(QString, base);
    // The look is written before the main window is built, so it is already in the file when the
    // child window opens.
    writeConfig(QStringLiteral("[OPCOES_GRID]\nCURRENT=") + look + u'\n');
    app::registerProgramWindows();
    shell::TfrmPrincipal main(1046);
    main.show();
    // The form holds both grid kinds: a DataGrid, whose rows are drawn by its inner "gridView"
    // tree, and a plain QTableWidget.
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("frmGrids"));
    auto* layout = new QVBoxLayout(form);
    auto* data = new widgets::DataGrid(form);
    auto* table = new QTableWidget(3, 3, form);
    layout->addWidget(data);
    layout->addWidget(table);
    // The native base is taken before the form is opened, while no look has been applied to it.
    const QColor native = table->palette().color(QPalette::Base);
    main.OpenChildWindow(form, QStringLiteral("Grades"), 0, 0, false);
    auto* rows = data->findChild<QTreeView*>(QStringLiteral("gridView"));
    const QColor expected = base.isEmpty() ? native : QColor(base);
    // Both grids are compared after OpenChildWindow, which is where the chosen look must have
    // reached them.
    QCOMPARE(rows->palette().color(QPalette::Base), expected);
    QCOMPARE(table->palette().color(QPalette::Base), expected);
    test::saveScreenshot(form, QStringLiteral("grid-look-") + look);
    main.Closing = true;
}

// init set the language to Portuguese, hence the Portuguese title. The version label must carry
// the build's version string.
void TestFrmEnvironmentOptions::aboutBox() {
    TfrmSobre about;
    QCOMPARE(about.windowTitle(), QStringLiteral("Sobre Quillmarsh"));
    QVERIFY(about.lblVersao->text().contains(QStringLiteral(QUILLMARSH_VERSION)));
    // The client library must be loaded. Its version text must name Firebird, and its file must
    // exist; the same version text and Qt's runtime version must appear in the about text.
    const ClientLibraryInfo client = clientLibraryInfo();
    QVERIFY2(client.loaded, qPrintable(client.error));
    QVERIFY2(client.version.contains(QStringLiteral("Firebird")), qPrintable(client.version));
    QVERIFY(QFile::exists(client.file));
    const QString text = about.mmSobre->toPlainText();
    QVERIFY(text.contains(client.version));
    QVERIFY(text.contains(QString::fromLatin1(qVersion())));
    for (const LibraryLicence& l : libraryLicences())
        QVERIFY(about.mmLicencas->toPlainText().contains(l.licence));
    about.show();
    test::saveScreenshot(&about, QStringLiteral("about"));
    // Page 1 of pgcSobre is the licences page, as the screenshot name says. Closing with btnFechar
    // must hide the box.
    about.pgcSobre->setCurrentIndex(1);
    test::saveScreenshot(&about, QStringLiteral("about-licences"));
    about.btnFechar->click();
    QVERIFY(!about.isVisible());
}

// The options and about commands are enabled with no database selected, while the query builder's
// command is grey.
void TestFrmEnvironmentOptions::mainWindowCommands() {
    app::registerProgramWindows();
    shell::TfrmPrincipal main(1046);
    main.show();
    const auto act = [&](const char* name) { return main.findChild<QAction*>(QLatin1String(name)); };
    QVERIFY(act("SpTBXItem32")->isEnabled());
    QVERIFY(act("SpTBXItem2")->isEnabled());
    // The builder needs a database: grey while none is selected, registered for when one is.
    QVERIFY(!act("SpTBXItem42")->isEnabled());
    QVERIFY(shell::WindowRegistry::has(QStringLiteral("QueryBuilder")));
    // trigger opens a modal window and runs its event loop. The zero-time single shot is queued
    // first and runs inside that loop, where it records the modal's object name and closes it so
    // that trigger returns.
    for (const char* command : {"SpTBXItem32", "SpTBXItem2"}) {
        QString opened;
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = modal->objectName();
                modal->close();
            }
        });
        act(command)->trigger();
        // SpTBXItem2 must open frmSobre and SpTBXItem32 frmEnvironmentOptions.
        QCOMPARE(opened, QString(command) == "SpTBXItem2" ? QStringLiteral("frmSobre")
                                                          : QStringLiteral("frmEnvironmentOptions"));
    }
    main.Closing = true;
}

QTEST_MAIN(TestFrmEnvironmentOptions)
#include "tst_frmenvironmentoptions.moc"
