/*
 * Tests how TranslateForm applies a language file to a window, checks the shipped language files,
 * and checks the splash screen's fade and picture handling. Form builds one window whose object
 * name selects the file section and whose controls are named after the file's keys. writeLanguage
 * puts the file text into a temporary directory, and each test translates a fresh Form and
 * compares the resulting texts. Captions come from the section named after the window and hints
 * from that name plus "_hints". The last test checks TFormSplash's fade steps, its premultiplied
 * image and its refusal of a picture without alpha.
 */
#include "core/IniFile.h"
#include "core/Language.h"
#include "widgets/TFormSplash.h"
#include "widgets/TranslateForm.h"

#include "support/TestDb.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace qm;

namespace {

// A window with one control of every kind the translation knows, plus one it leaves alone.
struct Form {
    // The window is the Qt parent of every control, so all of them are deleted with the Form; page
    // gets its parent when addTab takes it.
    QWidget window;
    QPushButton* button;
    QCheckBox* check;
    QRadioButton* radio;
    QLabel* label;
    QGroupBox* group;
    QComboBox* combo;
    QTabWidget* tabs;
    QWidget* page;
    QTableView* grid;
    QAction* action;
    QMenu* menu;
    QDockWidget* dock;
    QLineEdit* edit;

    // The name given here becomes the window's object name, which is what TranslateForm uses to
    // pick the language file sections.
    explicit Form(const QString& name) {
        window.setObjectName(name);
        window.setWindowTitle(QStringLiteral("Janela"));
        // Sets the object name that serves as the key and sets the text only where the type has
        // setText, which QGroupBox and QComboBox lack. Each control also gets the tooltip "dica",
        // so a test can see whether its hint was replaced, cleared or kept.
        auto named = [](auto* w, const char* n, const char* text) {
            w->setObjectName(QLatin1String(n));
            if constexpr (requires { w->setText(QString()); })
                w->setText(QString::fromUtf8(text));
            w->setToolTip(QStringLiteral("dica"));
            return w;
        };
        button = named(new QPushButton(&window), "btnGravar", "Gravar");
        check = named(new QCheckBox(&window), "chkAtivo", "Ativo");
        radio = named(new QRadioButton(&window), "rbSim", "Sim");
        label = named(new QLabel(&window), "lblNome", "Nome:");
        // A group box has no setText, so its title goes through the constructor and the empty text
        // passed to named is never used.
        group = named(new QGroupBox(QStringLiteral("Grupo"), &window), "grpDados", "");
        combo = named(new QComboBox(&window), "cbTipo", "");
        // Two items to start with. The file's "one,two,three," then yields three, because the
        // final comma only ends the list.
        combo->addItems({QStringLiteral("um"), QStringLiteral("dois")});
        tabs = new QTabWidget(&window);
        page = new QWidget;
        page->setObjectName(QStringLiteral("tsCampos"));
        tabs->addTab(page, QStringLiteral("Campos"));
        grid = new QTableView(&window);
        grid->setObjectName(QStringLiteral("grdCampos"));
        auto* model = new QStandardItemModel(0, 2, grid);
        model->setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Tipo")});
        grid->setModel(model);
        // The grid's header columns are matched to file keys through this dynamic property: column
        // 0 to colNome and column 1 to colTipo.
        grid->setProperty("qmColumnNames", QStringList{QStringLiteral("colNome"), QStringLiteral("colTipo")});
        action = named(new QAction(&window), "actSalvar", "Salvar");
        menu = new QMenu(QStringLiteral("Arquivo"), &window);
        menu->setObjectName(QStringLiteral("mnuArquivo"));
        dock = new QDockWidget(QStringLiteral("Painel"), &window);
        dock->setObjectName(QStringLiteral("pnlLateral"));
        edit = named(new QLineEdit(&window), "edtValor", "valor");
    }
    // Reads the horizontal header text the model shows for a column, which is where a translated
    // column name ends up.
    QString header(int column) const { return grid->model()->headerData(column, Qt::Horizontal).toString(); }
};

// Writes the given bytes as lang.ini in the directory, replacing any earlier file, and returns its
// full path for TranslateForm.
QString writeLanguage(QTemporaryDir& dir, const QByteArray& text) {
    const QString path = dir.filePath(QStringLiteral("lang.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

} // namespace

class TestTranslateForm : public QObject {
    Q_OBJECT
private slots:
    void everyKind() {
        auto dir = test::makeTempDir();
        const QString file =
            writeLanguage(*dir, "[frmTeste]\nCaption=Window\nbtnGravar=Save\nchkAtivo=Active\n"
                                "rbSim=Yes\nlblNome=Name:\ngrpDados=Data\ncbTipo=one,two,three,\n"
                                "tsCampos=Fields\ncolNome=Name\nactSalvar=Save it\nmnuArquivo=File\n"
                                "pnlLateral=Side\nedtValor=ignored\n"
                                "[frmTeste_hints]\nbtnGravar=Saves the record\ntsCampos=The fields\n");
        // A second instance ("_1") reads the same section.
        for (const QString& name : {QStringLiteral("frmTeste"), QStringLiteral("frmTeste_1")}) {
            Form f(name);
            // The argument is the path of a language file.
            widgets::TranslateForm(&f.window, file);
            QCOMPARE(f.window.windowTitle(), QStringLiteral("Window"));
            QCOMPARE(f.button->text(), QStringLiteral("Save"));
            QCOMPARE(f.button->toolTip(), QStringLiteral("Saves the record"));
            QCOMPARE(f.check->text(), QStringLiteral("Active"));
            // A control with a caption key whose hint key is missing gets an empty tooltip instead
            // of keeping "dica".
            QCOMPARE(f.check->toolTip(), QString()); // missing hint key: empty
            QCOMPARE(f.radio->text(), QStringLiteral("Yes"));
            QCOMPARE(f.label->text(), QStringLiteral("Name:"));
            QCOMPARE(f.group->title(), QStringLiteral("Data"));
            // Translated items replace the old ones, and the current index ends up on the first
            // item.
            QCOMPARE(f.combo->count(), 3);
            QCOMPARE(f.combo->itemText(2), QStringLiteral("three"));
            QCOMPARE(f.combo->currentIndex(), 0);
            QCOMPARE(f.tabs->tabText(0), QStringLiteral("Fields"));
            QCOMPARE(f.tabs->tabToolTip(0), QStringLiteral("The fields"));
            QCOMPARE(f.header(0), QStringLiteral("Name"));
            QCOMPARE(f.header(1), QStringLiteral("Tipo")); // no key for that column
            QCOMPARE(f.action->text(), QStringLiteral("Save it"));
            QCOMPARE(f.menu->title(), QStringLiteral("File"));
            QCOMPARE(f.dock->windowTitle(), QStringLiteral("Side"));
            // The file has a key for the line edit, yet its text stays, because line edits are not
            // a translated kind.
            QCOMPARE(f.edit->text(), QStringLiteral("valor")); // not a kind that is translated
        }
    }

    // Missing keys: a control with neither key keeps its texts; one with only a hint loses its caption.
    void missingKeys() {
        auto dir = test::makeTempDir();
        const QString file = writeLanguage(*dir, "[frmTeste_hints]\nbtnGravar=Only a hint\n");
        Form f(QStringLiteral("frmTeste"));
        widgets::TranslateForm(&f.window, file);
        // The window title is always read from Caption, so an absent key still empties it.
        QCOMPARE(f.window.windowTitle(), QString());
        // A hint key alone is enough for the control to be translated, so its caption is read too
        // and comes back empty.
        QCOMPARE(f.button->text(), QString());
        QCOMPARE(f.button->toolTip(), QStringLiteral("Only a hint"));
        QCOMPARE(f.check->text(), QStringLiteral("Ativo"));
        QCOMPARE(f.check->toolTip(), QStringLiteral("dica"));
        // With no cbTipo key, the combo box keeps its two original items.
        QCOMPARE(f.combo->count(), 2);
        // A language file that does not exist: every text read is empty, controls without keys unchanged.
        Form g(QStringLiteral("frmTeste"));
        widgets::TranslateForm(&g.window, dir->filePath(QStringLiteral("none.ini")));
        QCOMPARE(g.window.windowTitle(), QString());
        // Even with no file at all, the window title is emptied, while controls without keys keep
        // their texts.
        QCOMPARE(g.button->text(), QStringLiteral("Gravar"));
    }

    void portugueseChangesNothing() {
        Form f(QStringLiteral("frmTeste"));
        // Passing "Portuguese" instead of a file path leaves everything as built, the window title
        // included.
        widgets::TranslateForm(&f.window, QStringLiteral("Portuguese"));
        QCOMPARE(f.window.windowTitle(), QStringLiteral("Janela"));
        QCOMPARE(f.button->text(), QStringLiteral("Gravar"));
    }

    // The shipped English file has no combo value that leaves out its final comma and has every
    // section the program reads.
    void shippedEnglishFile() {
        // QM_SOURCE_DIR is a compile definition that points at the source tree, so the test reads
        // the files the program ships.
        core::IniFile en(QStringLiteral(QM_SOURCE_DIR "/Languages/en_us.ini"));
        QCOMPARE(en.state(), core::IniFile::State::Ok);
        for (const char* key : {"OutMessage", "OutMessageCap", "StatusDatabaseC", "StatusDatabaseNC",
                                "Apagar", "Editar", "countrec", "WarningMEBACKUP"})
            QVERIFY2(!en.value("DEFAULTSTRINGS", key).isEmpty(), key);
        for (const char* key : {"Dominios",  "Tabelas", "Visões",  "Procedimentos", "Automatismos",
                                "Geradores", "UDFs",    "Perfis",  "Índices",       "Exceções",
                                "Dominio",   "Tabela",  "Visão",   "Procedimento",  "Automatismo",
                                "Gerador",   "Índice",  "Exceção", "Perfil",        "UDF"})
            QVERIFY2(!en.value("NODES", QString::fromUtf8(key)).isEmpty(), key);
        // A combo list value must end with a comma, as the value the combo box in frmRegistrarBase
        // reads does.
        QVERIFY(en.value("frmRegistrarBase", "spFirebird").endsWith(u','));
        core::IniFile messages(QStringLiteral(QM_SOURCE_DIR "/Languages/default_messages.ini"));
        for (const char* key : {"1046_1", "1046_2", "1046_4", "1047_1", "1047_2", "1047_4", "1033_1"})
            QVERIFY2(!messages.value("MESSAGES", key).isEmpty(), key);
    }

    void splashFade() {
        // The fade adds alpha in 85 steps that total exactly 255, starting at 8 and ending at 1.
        const QList<int> steps = widgets::TFormSplash::fadeSteps();
        QCOMPARE(steps.size(), 85);
        int a = 0;
        for (int s : steps)
            a += s;
        QCOMPARE(a, 255);
        QCOMPARE(steps.first(), 8);
        QCOMPARE(steps.last(), 1);
        QImage picture(2, 1, QImage::Format_ARGB32);
        picture.setPixel(0, 0, qRgba(200, 100, 50, 128));
        picture.setPixel(1, 0, qRgba(255, 255, 255, 255));
        const QImage p = widgets::TFormSplash::premultiplied(picture);
        // Each colour channel is scaled by alpha with integer division: 200*128/255 = 100,
        // 100*128/255 = 50 and 50*128/255 = 25, while alpha stays 128.
        QCOMPARE(p.pixel(0, 0), qRgba(200 * 128 / 255, 100 * 128 / 255, 50 * 128 / 255, 128));
        // A fully opaque pixel comes through unchanged.
        QCOMPARE(p.pixel(1, 0), qRgba(255, 255, 255, 255));
        // An RGB888 image has no alpha channel, so constructing the splash from it must throw.
        QImage rgb(4, 4, QImage::Format_RGB888);
        try {
            widgets::TFormSplash s(rgb);
            QFAIL("a picture without alpha was accepted");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Wrong bitmap format - must be 32 bits/pixel"));
        }
        // The picture the program ships passes the check.
        Q_INIT_RESOURCE(quillmarsh);
        widgets::TFormSplash ok(QImage(QStringLiteral(":/SPLASH")));
        QVERIFY(ok.width() > 0);
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestTranslateForm)
#include "tst_translateform.moc"
