/*
 * A dialog for one table column that never touches the database itself: its controls are turned
 * into DDL text that the caller reads from resultText(). The caller picks a mode with setNewMode
 * (1) or setAlterMode (2), then calls Prepare, which reads m_mode and m_field and fills the lists
 * from the metadata it keeps a pointer to. Which tabs are visible is decided by four handlers
 * working together: the domain combo, the type combo, the two auto-increment boxes and the
 * computed-by text. okClick builds m_result from the current controls, and Cancel empties it.
 */
#include "tables/TfrmCampoTabela.h"

#include "core/Language.h"
#include "objects/TfrmAlterDomain.h"
#include "tables/TableDdl.h"
#include "widgets/SqlTextEdit.h"
#include "widgets/TranslateForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qm::tables {

namespace {

// The translation section that Prepare uses to look up its window captions.
const QString Section = QStringLiteral("frmCampoTabela");

// The range is set before the value because QSpinBox clamps setValue to the current range. With
// the default range of 0 to 99, a value such as -32768 would be changed.
QSpinBox* spin(const char* name, int minimum, int maximum, int value) {
    auto* box = new QSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

widgets::SqlTextEdit* sqlText(const char* name, bool readOnly) {
    auto* edit = new widgets::SqlTextEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(readOnly);
    return edit;
}

// Read-only is lifted only while setText runs, and the caller's setting is put back afterwards.
// This lets the read-only preview editors, synTrigger and synProcedure, still be filled by code.
void setSqlText(widgets::SqlTextEdit* edit, const QString& text) {
    const bool readOnly = edit->isReadOnly();
    edit->setReadOnly(false);
    edit->setText(text);
    edit->setReadOnly(readOnly);
}

} // namespace

TfrmCampoTabela::TfrmCampoTabela(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCampoTabela"));
    setWindowTitle(QStringLiteral("Campo de Tabela"));
    buildUi();
    // Every page tab in sight (no scroll arrows): the dialog is at least as wide as the tab row.
    pgcCampo->setUsesScrollButtons(false);
    // The typing starts in the field's name; the table's name is only shown.
    edtNomeTab->setFocusPolicy(Qt::ClickFocus);
    edtNomeCampo->setFocus();
    // Translation runs last, so it reaches every widget that buildUi created.
    widgets::TranslateForm(this, core::lang().LanguageFile);
}

// The layout is a header with the table name, the field name and two check boxes, then the page
// tabs, then the Ok/Cancel row. Widgets are created here, and their visibility is settled later by
// Prepare and the change handlers.
void TfrmCampoTabela::buildUi() {
    auto* layout = new QVBoxLayout(this);
    auto* header = new QFormLayout;
    edtNomeTab = new QLineEdit;
    edtNomeTab->setObjectName(QStringLiteral("edtNomeTab"));
    edtNomeTab->setReadOnly(true);
    edtNomeCampo = new QLineEdit;
    edtNomeCampo->setObjectName(QStringLiteral("edtNomeCampo"));
    header->addRow(QStringLiteral("Tabela"), edtNomeTab);
    header->addRow(QStringLiteral("Nome do Campo"), edtNomeCampo);
    auto* checks = new QHBoxLayout;
    spchkNulo = new QCheckBox(QStringLiteral("Não NULO"));
    spchkNulo->setObjectName(QStringLiteral("spchkNulo"));
    spchkChave = new QCheckBox(QStringLiteral("Chave Primária"));
    spchkChave->setObjectName(QStringLiteral("spchkChave"));
    checks->addWidget(spchkNulo);
    checks->addWidget(spchkChave);
    checks->addStretch();
    header->addRow(checks);
    layout->addLayout(header);

    pgcCampo = new QTabWidget;
    pgcCampo->setObjectName(QStringLiteral("pgcCampo"));
    tsDominio = buildDomainPage();
    tsTipoCampo = buildTypePage();
    tsAutoinc = buildAutoIncrementPage();
    tsComputado = new QWidget;
    tsComputado->setObjectName(QStringLiteral("tsComputado"));
    synComputedBy = sqlText("synComputedBy", false);
    (new QVBoxLayout(tsComputado))->addWidget(synComputedBy);
    tsDDL = new QWidget;
    tsDDL->setObjectName(QStringLiteral("tsDDL"));
    synSQL = sqlText("synSQL", false);
    (new QVBoxLayout(tsDDL))->addWidget(synSQL);
    pgcCampo->addTab(tsDominio, QStringLiteral("Domínio"));
    pgcCampo->addTab(tsTipoCampo, QStringLiteral("Tipo do Campo"));
    pgcCampo->addTab(tsAutoinc, QStringLiteral("Autoincremento"));
    pgcCampo->addTab(tsComputado, QStringLiteral("Computado Por"));
    pgcCampo->addTab(tsDDL, QStringLiteral("DDL"));
    // The auto-increment tab starts hidden. Only chkAutoincClick(true) shows it, through either
    // auto-increment check box.
    pgcCampo->setTabVisible(pgcCampo->indexOf(tsAutoinc), false);
    layout->addWidget(pgcCampo);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("Ok"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Ok stays disabled until the field name holds non-blank text, which the textChanged handler
    // below decides.
    btnOk->setEnabled(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"));
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancelar);
    layout->addLayout(buttons);

    // Lowercase input is replaced by its uppercase form. setText raises textChanged again with
    // that form, and the second pass enables Ok, so the first pass returns early. The cursor is
    // restored because setText moves it to the end. For example, typing "i" in "D" at position 0
    // gives "iD", which becomes "ID" with the cursor at 1.
    connect(edtNomeCampo, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text != text.toUpper()) {
            const int cursor = edtNomeCampo->cursorPosition();
            edtNomeCampo->setText(text.toUpper());
            edtNomeCampo->setCursorPosition(cursor);
            return;
        }
        btnOk->setEnabled(!text.trimmed().isEmpty());
    });
    connect(btnOk, &QPushButton::clicked, this, &TfrmCampoTabela::okClick);
    // Clearing m_result makes resultText() empty after a cancel, even if an earlier okClick had
    // filled it.
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        m_result.clear();
        reject();
    });
    // The DDL preview is rebuilt only when its tab becomes current, and only in new mode, because
    // Prepare hides that tab in alter mode. okClick builds its statement again from the controls
    // rather than from synSQL's text.
    connect(pgcCampo, &QTabWidget::currentChanged, this, [this] {
        if (pgcCampo->currentWidget() == tsDDL && m_mode == 1)
            setSqlText(synSQL, columnStatement());
    });
    connect(synComputedBy, &QsciScintilla::textChanged, this, &TfrmCampoTabela::synComputedByChange);
}

// chkAutoinc starts hidden. spcbDomainsChange shows it only for a domain whose info text passes
// domainAllowsAutoIncrement.
QWidget* TfrmCampoTabela::buildDomainPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsDominio"));
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    spcbDomains = new QComboBox;
    spcbDomains->setObjectName(QStringLiteral("spcbDomains"));
    spEditarDom = new QPushButton(QStringLiteral("Editar Domínio"));
    spEditarDom->setObjectName(QStringLiteral("spEditarDom"));
    row->addWidget(spcbDomains, 1);
    row->addWidget(spEditarDom);
    layout->addLayout(row);
    chkAutoinc = new QCheckBox(QStringLiteral("Autoincremento"));
    chkAutoinc->setObjectName(QStringLiteral("chkAutoinc"));
    chkAutoinc->setVisible(false);
    layout->addWidget(chkAutoinc);
    layout->addWidget(new QLabel(QStringLiteral("Informações do Domínio")));
    mmInfo = new QPlainTextEdit;
    mmInfo->setObjectName(QStringLiteral("mmInfo"));
    mmInfo->setReadOnly(true);
    layout->addWidget(mmInfo);
    // QComboBox::activated fires only on a user's choice. The programmatic setCurrentIndex in
    // Prepare therefore does not run spcbDomainsChange.
    connect(spcbDomains, &QComboBox::activated, this, &TfrmCampoTabela::spcbDomainsChange);
    connect(spEditarDom, &QPushButton::clicked, this, &TfrmCampoTabela::spEditarDomClick);
    connect(chkAutoinc, &QCheckBox::clicked, this, &TfrmCampoTabela::chkAutoincClick);
    return page;
}

// The stack pages are added in a fixed order: empty, precision/scale, length, then
// segment/subtype. That order is the index mapping that cbTipoCampoChange relies on.
QWidget* TfrmCampoTabela::buildTypePage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsTipoCampo"));
    auto* layout = new QVBoxLayout(page);
    cbTipoCampo = new QComboBox;
    cbTipoCampo->setObjectName(QStringLiteral("cbTipoCampo"));
    // The items are added before pgTipo exists and before the signal is connected, so filling the
    // combo cannot run cbTipoCampoChange against a null stack.
    cbTipoCampo->addItems(fieldEditorTypes());
    layout->addWidget(cbTipoCampo);
    pgTipo = new QStackedWidget;
    pgTipo->setObjectName(QStringLiteral("pgTipo"));
    pgTipo->addWidget(new QWidget);
    auto* numeric = new QWidget;
    auto* numericForm = new QFormLayout(numeric);
    // Precision may be 1 to 18 and defaults to 15. Scale may be 0 to 18 and defaults to 2.
    edtPrecisao = spin("edtPrecisao", 1, 18, 15);
    edtEscala = spin("edtEscala", 0, 18, 2);
    numericForm->addRow(QStringLiteral("Precisão"), edtPrecisao);
    numericForm->addRow(QStringLiteral("Escala"), edtEscala);
    pgTipo->addWidget(numeric);
    auto* length = new QWidget;
    edtTamanho = spin("edtTamanho", 1, 32765, 10);
    (new QFormLayout(length))->addRow(QStringLiteral("Tamanho"), edtTamanho);
    pgTipo->addWidget(length);
    auto* segment = new QWidget;
    auto* segmentForm = new QFormLayout(segment);
    edtSegmento = spin("edtSegmento", 1, 65535, 80);
    edtSubtipo = spin("edtSubtipo", -32768, 32767, 0);
    segmentForm->addRow(QStringLiteral("Tamanho do Segmento"), edtSegmento);
    segmentForm->addRow(QStringLiteral("Subtipo"), edtSubtipo);
    pgTipo->addWidget(segment);
    layout->addWidget(pgTipo);
    chkAutoInc2 = new QCheckBox(QStringLiteral("Autoincremento"));
    chkAutoInc2->setObjectName(QStringLiteral("chkAutoInc2"));
    layout->addWidget(chkAutoInc2);
    layout->addStretch();
    connect(cbTipoCampo, &QComboBox::currentIndexChanged, this, &TfrmCampoTabela::cbTipoCampoChange);
    // Both auto-increment boxes, the one on the domain page and this one on the type page, share
    // one handler. Either box can open the auto-increment tab.
    connect(chkAutoInc2, &QCheckBox::clicked, this, &TfrmCampoTabela::chkAutoincClick);
    return page;
}

// The auto-increment page has three tabs. The generator tab offers a new generator with an initial
// value, or an existing one. Two preview tabs show the trigger text and the procedure text, each
// with a box that decides whether it is created.
QWidget* TfrmCampoTabela::buildAutoIncrementPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsAutoinc"));
    auto* layout = new QVBoxLayout(page);
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("pgcAutoinc"));
    auto* generator = new QWidget;
    generator->setObjectName(QStringLiteral("tsGerador"));
    auto* form = new QFormLayout(generator);
    rbNovoGerador = new QRadioButton(QStringLiteral("Criar novo Gerador"));
    rbNovoGerador->setObjectName(QStringLiteral("rbNovoGerador"));
    // The two radio buttons share the generator widget as their parent, so Qt's auto-exclusivity
    // keeps exactly one of them checked.
    rbNovoGerador->setChecked(true);
    edtNewGenName = new QLineEdit;
    edtNewGenName->setObjectName(QStringLiteral("edtNewGenName"));
    edtInitialValue = new QLineEdit(QStringLiteral("0"));
    edtInitialValue->setObjectName(QStringLiteral("edtInitialValue"));
    rbGeradorExistente = new QRadioButton(QStringLiteral("Usar Gerador Existente"));
    rbGeradorExistente->setObjectName(QStringLiteral("rbGeradorExistente"));
    cbGenName = new QComboBox;
    cbGenName->setObjectName(QStringLiteral("cbGenName"));
    form->addRow(rbNovoGerador);
    form->addRow(QStringLiteral("Nome do Gerador:"), edtNewGenName);
    form->addRow(QStringLiteral("Valor Inicial:"), edtInitialValue);
    form->addRow(rbGeradorExistente);
    form->addRow(cbGenName);
    tabs->addTab(generator, QStringLiteral("Gerador"));
    // The lambda takes the member pointers by reference so that it assigns chkCriar* and syn*
    // directly. It also connects each box's toggled signal to updatePreviews.
    const auto preview = [&](const char* pageName, const QString& title, QCheckBox*& box, const char* boxName,
                             const QString& boxText, widgets::SqlTextEdit*& text, const char* textName) {
        auto* p = new QWidget;
        p->setObjectName(QString::fromLatin1(pageName));
        auto* l = new QVBoxLayout(p);
        box = new QCheckBox(boxText);
        box->setObjectName(QString::fromLatin1(boxName));
        text = sqlText(textName, true);
        l->addWidget(box);
        l->addWidget(text);
        tabs->addTab(p, title);
        connect(box, &QCheckBox::toggled, this, &TfrmCampoTabela::updatePreviews);
    };
    preview("tsAutomatismo", QStringLiteral("Automatismo"), chkCriarAutomatismo, "chkCriarAutomatismo",
            QStringLiteral("Criar Automatismo"), synTrigger, "synTrigger");
    preview("tsProcedimento", QStringLiteral("Procedimento"), chkCriarProcedimento, "chkCriarProcedimento",
            QStringLiteral("Criar Procedimento"), synProcedure, "synProcedure");
    layout->addWidget(tabs);
    return page;
}

// This must be called before Prepare, because Prepare branches on m_mode.
void TfrmCampoTabela::setNewMode(const QString& table) {
    m_mode = 1;
    m_table = table;
}

// The field is copied into the dialog. The trimmed old name is later compared in okClick to detect
// a rename, and it is also shown in the title.
void TfrmCampoTabela::setAlterMode(const QString& table, const TableField& field) {
    m_mode = 2;
    m_table = table;
    m_field = field;
    m_oldName = field.name.trimmed();
}

// The metadata is kept only as a pointer, so it must outlive the dialog's use of fillDomainInfo
// and spEditarDomClick. In new mode the domain list starts with a blank entry, which means "no
// domain, pick a type". In alter mode the list holds only the column's own domain, and the type,
// DDL and computed-by pages are hidden.
void TfrmCampoTabela::Prepare(TableMetadata& metadata) {
    m_metadata = &metadata;
    edtNomeTab->setText(m_table);
    edtNewGenName->setText(defaultGeneratorName(m_table));
    edtInitialValue->setText(QStringLiteral("0"));
    cbGenName->clear();
    cbGenName->addItems(metadata.generatorNames());
    const QStringList tables = metadata.FillTableNames();
    for (widgets::SqlTextEdit* edit : {synComputedBy, synSQL, synTrigger, synProcedure})
        edit->setObjectNames(tables);
    spcbDomains->clear();
    if (m_mode == 1) {
        spcbDomains->addItem(QString());
        spcbDomains->addItems(metadata.domainNames());
        spEditarDom->setVisible(false);
        setWindowTitle(
            core::lang().text(Section, QStringLiteral("Caption1"), QStringLiteral("Adicionando Novo Campo")));
    } else {
        spcbDomains->addItem(m_field.fieldSource.trimmed());
        spcbDomains->setCurrentIndex(0);
        spEditarDom->setVisible(true);
        for (QWidget* page : {tsTipoCampo, tsDDL, tsComputado})
            pgcCampo->setTabVisible(pgcCampo->indexOf(page), false);
        edtNomeCampo->setText(m_oldName);
        spchkNulo->setChecked(m_field.notNull);
        spchkNulo->setVisible(false);
        spchkChave->setVisible(false);
        setWindowTitle(
            core::lang().text(Section, QStringLiteral("Caption2"), QStringLiteral("Editar Campo")) + u' ' +
            m_oldName);
        fillDomainInfo(m_field.fieldSource.trimmed());
    }
    // This runs the type handler once by hand, so the stack page and chkAutoInc2 match the type
    // combo's first item. Filling the combo happened before the signal was connected.
    cbTipoCampoChange();
    pgcCampo->setCurrentWidget(tsDominio);
}

// The info text comes from the metadata's description of the domain, and is empty if Prepare has
// not run. The "\rCOMPUTED BY " check expects lines separated by carriage returns. The domain
// button is only ever hidden here, while Prepare shows it again in alter mode.
void TfrmCampoTabela::fillDomainInfo(const QString& domain) {
    QString text = m_metadata ? domainInfoText(m_metadata->domainInfo(domain)) : QString();
    // An identity column is fed by its own generator: shown here, and no other auto-increment scheme
    // is offered for it (the text no longer reads as a bare integer type).
    if (m_mode == 2 && m_field.identity)
        text += CR + identityClause(m_field.identityStart);
    mmInfo->setPlainText(text);
    if (text.contains(QStringLiteral("\rCOMPUTED BY ")))
        spEditarDom->setVisible(false);
}

// This does nothing before Prepare has stored the metadata. If the dialog's own Prepare fails,
// nothing is shown. After a save, the domain text is read again, so mmInfo reflects the change.
void TfrmCampoTabela::spEditarDomClick() {
    if (!m_metadata)
        return;
    // The alter-domain dialog works on the table window's database, through its connection.
    const fb::ConnectParams& params = m_metadata->attachment().params();
    core::ConnectionValues target;
    target.databasePath = params.database;
    target.userName = params.user;
    target.password = params.password;
    target.clientLibrary = params.clientLibrary;
    objects::TfrmAlterDomain::Input input;
    input.domain = m_field.fieldSource.trimmed();
    input.notNull = m_field.notNull;
    input.column = m_oldName;
    objects::TfrmAlterDomain dialog(this);
    if (!dialog.Prepare(m_metadata->attachment(), target, input))
        return;
    // The server takes a default on an identity column's own domain without a word, and an identity
    // column is always NOT NULL: neither is offered for one.
    if (m_field.identity) {
        dialog.edtDefault->setEnabled(false);
        dialog.edtDefault->setPlaceholderText(QString());
        dialog.chkNulo->setEnabled(false);
    }
    dialog.exec();
    if (dialog.saved())
        fillDomainInfo(input.domain);
}

// The blank entry shows the type page and clears the info text. A real domain hides the type page
// and shows the domain's info, and any exception while reading it just leaves the info empty.
// Auto-increment is then reset: the box is unchecked, its tab is hidden and the domain page
// becomes current.
void TfrmCampoTabela::spcbDomainsChange() {
    const bool none = spcbDomains->currentText().isEmpty();
    if (none) {
        pgcCampo->setTabVisible(pgcCampo->indexOf(tsTipoCampo), true);
        mmInfo->clear();
    } else {
        pgcCampo->setTabVisible(pgcCampo->indexOf(tsTipoCampo), false);
        try {
            fillDomainInfo(spcbDomains->currentText());
        } catch (const std::exception&) {
            mmInfo->clear();
        }
    }
    chkAutoinc->setChecked(false);
    // setChecked does not emit clicked, so the handler is called explicitly to hide the
    // auto-increment tab.
    chkAutoincClick(false);
    // QPlainTextEdit returns lines joined with "\n". They are turned back into "\r" before the
    // text is tested.
    chkAutoinc->setVisible(domainAllowsAutoIncrement(mmInfo->toPlainText().replace(u'\n', u'\r')));
}

// Each TypePage value maps to the stack index given by the page order in buildTypePage.
void TfrmCampoTabela::cbTipoCampoChange() {
    const QString type = cbTipoCampo->currentText();
    switch (typePage(type)) {
    case TypePage::None:
        pgTipo->setCurrentIndex(0);
        break;
    case TypePage::PrecisionScale:
        pgTipo->setCurrentIndex(1);
        break;
    case TypePage::Length:
        pgTipo->setCurrentIndex(2);
        break;
    case TypePage::Segment:
        pgTipo->setCurrentIndex(3);
        break;
    }
    chkAutoInc2->setVisible(canAutoIncrement(type));
    // If a type change makes auto-increment impossible while it was checked, the box is unchecked
    // and the tab is hidden by hand. setChecked raises no clicked signal.
    if (!canAutoIncrement(type) && chkAutoInc2->isChecked()) {
        chkAutoInc2->setChecked(false);
        chkAutoincClick(false);
    }
}

// Showing the tab also switches to it, and hiding it returns to the domain page. The previews are
// refreshed only when the tab is shown.
void TfrmCampoTabela::chkAutoincClick(bool checked) {
    pgcCampo->setTabVisible(pgcCampo->indexOf(tsAutoinc), checked);
    pgcCampo->setCurrentWidget(checked ? tsAutoinc : tsDominio);
    if (checked)
        updatePreviews();
}

// A non-blank expression hides the domain, type and auto-increment pages and the Not-NULL box.
// Clearing it restores them. The type page comes back only when no real domain is chosen, where
// index 0 is the blank entry and -1 is an empty combo. The auto-increment tab comes back only if a
// box is checked, and Not-NULL only in new mode.
void TfrmCampoTabela::synComputedByChange() {
    const bool computed = !synComputedBy->text().trimmed().isEmpty();
    if (computed) {
        for (QWidget* page : {tsDominio, tsTipoCampo, tsAutoinc})
            pgcCampo->setTabVisible(pgcCampo->indexOf(page), false);
        spchkNulo->setVisible(false);
    } else {
        pgcCampo->setTabVisible(pgcCampo->indexOf(tsDominio), true);
        pgcCampo->setTabVisible(pgcCampo->indexOf(tsTipoCampo), spcbDomains->currentIndex() <= 0);
        pgcCampo->setTabVisible(pgcCampo->indexOf(tsAutoinc), autoIncrementAsked());
        spchkNulo->setVisible(m_mode == 1);
    }
}

bool TfrmCampoTabela::autoIncrementAsked() const {
    return chkAutoinc->isChecked() || chkAutoInc2->isChecked();
}

// Whichever radio button is checked decides whether the typed new name or the chosen existing
// generator is used.
QString TfrmCampoTabela::generatorName() const {
    return rbNovoGerador->isChecked() ? edtNewGenName->text().trimmed() : cbGenName->currentText().trimmed();
}

// An unchecked preview box gives an empty text. This runs when either preview box toggles and
// whenever the auto-increment tab is opened.
void TfrmCampoTabela::updatePreviews() {
    const QString column = edtNomeCampo->text().trimmed();
    setSqlText(synTrigger, chkCriarAutomatismo->isChecked()
                               ? autoIncrementTrigger(m_table, column, generatorName())
                               : QString());
    setSqlText(synProcedure, chkCriarProcedimento->isChecked()
                                 ? autoIncrementProcedure(m_table, generatorName())
                                 : QString());
}

// Every control is copied into FieldChoice as text, including values that do not apply to the
// chosen type. A domain is passed only for a real entry, index above 0, so the blank entry yields
// no domain.
QString TfrmCampoTabela::columnStatement() const {
    FieldChoice c;
    c.table = m_table;
    c.column = edtNomeCampo->text().trimmed();
    c.computedBy = synComputedBy->text().trimmed();
    c.domain = spcbDomains->currentIndex() > 0 ? spcbDomains->currentText() : QString();
    c.type = cbTipoCampo->currentText();
    c.precision = QString::number(edtPrecisao->value());
    c.scale = QString::number(edtEscala->value());
    c.length = QString::number(edtTamanho->value());
    c.subType = QString::number(edtSubtipo->value());
    c.segmentSize = QString::number(edtSegmento->value());
    c.notNull = spchkNulo->isChecked();
    c.primaryKey = spchkChave->isChecked();
    return tables::columnStatement(c);
}

// The auto-increment scheme, which covers the generator, initial value, trigger and procedure, is
// rendered for this table and the trimmed column name.
QString TfrmCampoTabela::autoIncrementText() const {
    AutoIncrement scheme;
    scheme.newGenerator = rbNovoGerador->isChecked();
    scheme.generator = generatorName();
    scheme.initialValue = edtInitialValue->text();
    scheme.trigger = chkCriarAutomatismo->isChecked();
    scheme.procedure = chkCriarProcedimento->isChecked();
    return tables::autoIncrementText(m_table, edtNomeCampo->text().trimmed(), scheme);
}

// A blank name leaves the dialog open and the result unchanged. In new mode the result is the
// column statement with ";" followed by any auto-increment text. In alter mode the result is the
// auto-increment text when asked, or the rename statement when the name changed. With neither, the
// result stays empty and the caller runs nothing.
void TfrmCampoTabela::okClick() {
    const QString name = edtNomeCampo->text().trimmed();
    if (name.isEmpty())
        return;
    if (m_mode == 1) {
        m_result = columnStatement() + u';';
        if (autoIncrementAsked())
            m_result += autoIncrementText();
    } else {
        m_result = autoIncrementAsked() ? autoIncrementText() : QString();
        if (name != m_oldName)
            m_result = renameFieldStatement(m_table, m_oldName, name);
    }
    accept();
}

} // namespace qm::tables
