/*
 * Builds the modal environment options dialog and carries its values between the controls and the
 * INI config. The constructor lays out the widgets, connects the look list and buttons, and
 * translates the form. It then loads EnvironmentSettings from the config into the controls and
 * keeps that copy in m_read. On Ok, settings() gathers the controls and the config is saved. The
 * file association is applied when the boxes differ from m_read or the desktop entry is gone, and
 * a changed language is switched on at once.
 */
#include "options/TfrmEnvironmentOptions.h"

#include "core/IniFile.h"
#include "core/Language.h"
#include "core/ProgramHome.h"
#include "options/FileAssociations.h"
#include "shell/ModalDialog.h"
#include "widgets/Ask.h"
#include "widgets/BusyCursor.h"
#include "widgets/GridLook.h"
#include "widgets/TranslateForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qm::options {

namespace {

const QString Section = QStringLiteral("frmEnvironmentOptions");

QString langText(const char* key, const char* portuguese) {
    return core::lang().text(Section, QLatin1String(key), QString::fromUtf8(portuguese));
}

} // namespace

TfrmEnvironmentOptions::TfrmEnvironmentOptions(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEnvironmentOptions"));
    setWindowTitle(QStringLiteral("Configurações Padrões"));
    setModal(true);

    pgcOpcoes = new QTabWidget(this);
    pgcOpcoes->setObjectName(QStringLiteral("pgcOpcoes"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsPreferencias"));
    pgcOpcoes->addTab(page, QStringLiteral("Preferências"));

    auto* theme = new QGroupBox(QStringLiteral("Escolha seu Tema"));
    theme->setObjectName(QStringLiteral("gbTema"));
    cbTema = new QComboBox;
    cbTema->setObjectName(QStringLiteral("cbTema"));
    cbTema->addItems(gridLooks());
    // A fixed 4-by-3 sample grid that exists only to preview the chosen look. Alternating rows and
    // a selected row let the alternate and selection colours show as well as the base ones.
    cxTema = new QTableWidget(4, 3);
    cxTema->setObjectName(QStringLiteral("cxTema"));
    cxTema->setHorizontalHeaderLabels(
        {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Cidade")});
    cxTema->setProperty("qmColumnNames", QStringList{QStringLiteral("colCodigo"), QStringLiteral("colNome"),
                                                     QStringLiteral("colCidade")});
    const char* sample[4][3] = {{"1", "Ana Souza", "Recife"},
                                {"2", "Bruno Lima", "Curitiba"},
                                {"3", "Carla Dias", "Belém"},
                                {"4", "Diego Rocha", "Natal"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            cxTema->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(sample[r][c])));
    cxTema->setAlternatingRowColors(true);
    cxTema->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxTema->horizontalHeader()->setStretchLastSection(true);
    cxTema->verticalHeader()->hide();
    cxTema->selectRow(1);
    cxTema->setMinimumHeight(150);
    auto* themeLayout = new QVBoxLayout(theme);
    themeLayout->addWidget(cbTema);
    themeLayout->addWidget(cxTema);

    auto* languageLabel = new QLabel(QStringLiteral("Linguagem:"));
    languageLabel->setObjectName(QStringLiteral("lblLanguage"));
    spLanguage = new QComboBox;
    spLanguage->setObjectName(QStringLiteral("spLanguage"));
    spLanguage->addItems({QStringLiteral("Portuguese - BR"), QStringLiteral("English - US")});
    // English is the starting choice; the index read from the config replaces it below.
    spLanguage->setCurrentIndex(1);
    auto* languageRow = new QHBoxLayout;
    languageRow->addWidget(languageLabel);
    languageRow->addWidget(spLanguage, 1);

    auto* files = new QGroupBox(QStringLiteral("Associações de Arquivos"));
    files->setObjectName(QStringLiteral("gbAssociacoes"));
    chkGdb = new QCheckBox(QStringLiteral("Associar '.gdb' com o Quillmarsh"));
    chkGdb->setObjectName(QStringLiteral("chkGdb"));
    chkFdb = new QCheckBox(QStringLiteral("Associar '.fdb' com o Quillmarsh"));
    chkFdb->setObjectName(QStringLiteral("chkFdb"));
    auto* filesLayout = new QVBoxLayout(files);
    filesLayout->addWidget(chkGdb);
    filesLayout->addWidget(chkFdb);

    auto* grids = new QGroupBox(QStringLiteral("Opções das Grades"));
    grids->setObjectName(QStringLiteral("gbOpcoesGrades"));
    chkFiltraRap = new QCheckBox(QStringLiteral("Filtragem Rápida"));
    chkFiltraRap->setObjectName(QStringLiteral("chkFiltraRap"));
    (new QVBoxLayout(grids))->addWidget(chkFiltraRap);

    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(theme, 1);
    pageLayout->addLayout(languageRow);
    pageLayout->addWidget(files);
    pageLayout->addWidget(grids);

    SpTBXButton1 = new QPushButton(QStringLiteral("Ok"));
    SpTBXButton1->setObjectName(QStringLiteral("SpTBXButton1"));
    SpTBXButton1->setDefault(true);
    SpTBXButton2 = new QPushButton(QStringLiteral("Cancelar"));
    SpTBXButton2->setObjectName(QStringLiteral("SpTBXButton2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpTBXButton1);
    buttons->addWidget(SpTBXButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcOpcoes, 1);
    layout->addLayout(buttons);

    // This is connected before the saved look is put in the list, so setting the look repaints the
    // preview whenever the index changes.
    connect(cbTema, &QComboBox::currentIndexChanged, this, &TfrmEnvironmentOptions::cbTemaChange);
    connect(SpTBXButton1, &QPushButton::clicked, this, &TfrmEnvironmentOptions::SpTBXButton1Click);
    connect(SpTBXButton2, &QPushButton::clicked, this, &QDialog::reject);

    // Translation runs once the form is complete and before the saved values are filled in.
    widgets::TranslateForm(this, core::lang().LanguageFile);

    // The values of "Config.ini".
    m_read = EnvironmentSettings::read(core::IniFile(core::home::configPath()));
    spLanguage->setCurrentIndex(m_read.languageIndex);
    chkGdb->setChecked(m_read.associateGdb);
    chkFdb->setChecked(m_read.associateFdb);
    chkFiltraRap->setChecked(m_read.quickFilter);
    // A gridLook that is empty or not listed gives index -1, an empty selection that cbTemaChange
    // paints as Normal.
    cbTema->setCurrentIndex(int(gridLooks().indexOf(m_read.gridLook)));
    // Called directly because addItems already made index 0 current. For a saved "Normal" the
    // index does not change, no signal fires, and the preview would otherwise stay unpainted.
    cbTemaChange();

    // A fixed size that holds the translated texts.
    resize(sizeHint().expandedTo(QSize(440, 480)));
    // The size reached after translation, at least 440 by 480, becomes the fixed size, so the
    // dialog cannot be resized.
    setFixedSize(size());
}

EnvironmentSettings TfrmEnvironmentOptions::settings() const {
    EnvironmentSettings s;
    // No selection (-1) is stored as English, like any index other than 0.
    s.languageIndex = spLanguage->currentIndex() == 0 ? 0 : 1;
    s.associateGdb = chkGdb->isChecked();
    s.associateFdb = chkFdb->isChecked();
    s.quickFilter = chkFiltraRap->isChecked();
    // This is the list's text, which is empty when no look is selected.
    s.gridLook = cbTema->currentText();
    return s;
}

void TfrmEnvironmentOptions::cbTemaChange() {
    // Index 0 is "Normal" and -1 is no selection; both paint the native look.
    widgets::paintGridLook(cxTema,
                           cbTema->currentIndex() <= 0 ? QStringLiteral("Normal") : cbTema->currentText());
}

void TfrmEnvironmentOptions::SpTBXButton1Click() {
    const EnvironmentSettings s = settings();
    core::IniFile config(core::home::configPath());
    s.write(config);
    // If the config cannot be saved, the error is shown and the dialog stays open, with no
    // association or language change made.
    if (!config.save()) {
        widgets::Ask::error(this, config.errorString());
        return;
    }
    // The association follows the boxes: installed when one is ticked, removed when none is.
    const bool associationsChanged =
        s.associateGdb != m_read.associateGdb || s.associateFdb != m_read.associateFdb;
    // For example: both boxes unticked before and after changes nothing, ticking .fdb alone
    // installs, and keeping .fdb ticked after the desktop entry file was deleted installs it
    // again.
    const bool associationMissing =
        (s.associateGdb || s.associateFdb) && !QFileInfo::exists(associations::desktopEntryPath());
    if (associationsChanged || associationMissing) {
        QStringList problems;
        {
            // The busy cursor lives only in this block, so it is gone before any warning appears.
            widgets::BusyCursor busy;
            problems =
                associations::apply(QCoreApplication::applicationFilePath(), s.associateGdb, s.associateFdb);
        }
        // Problems only raise a warning; the settings are already saved and the dialog still
        // closes.
        if (!problems.isEmpty())
            widgets::Ask::message(this, problems.join(u'\n'),
                                  langText("AssocCaption", "Associação de arquivos"),
                                  widgets::Ask::Icon::Warning);
    }
    // This compares against the running language file, not m_read, so confirming the language
    // already in use does nothing here.
    if (s.languageFile() != core::lang().LanguageFile) {
        useLanguageNow(s.languageFile());
        widgets::Ask::message(this,
                              langText("LanguageNow",
                                       "A nova linguagem vale para as janelas abertas a partir de agora; "
                                       "a janela principal a usa a partir da próxima vez que o "
                                       "Quillmarsh for aberto."),
                              langText("LanguageCaption", "Linguagem"));
    }
    accept();
}

// One registry entry: the "Options" command opens this dialog through runModalDialog.
std::vector<shell::WindowEntry> TfrmEnvironmentOptions::registrations() {
    shell::WindowEntry e;
    e.command = QStringLiteral("Options");
    e.scope = shell::WindowScope::Dialog;
    e.title = QStringLiteral("Configurações Padrões");
    e.formSection = QStringLiteral("frmEnvironmentOptions");
    e.needs = shell::WindowEntry::Needs::Nothing;
    e.create = [](const shell::OpenRequest&) -> QWidget* {
        return shell::runModalDialog<TfrmEnvironmentOptions>();
    };
    return {e};
}

} // namespace qm::options
