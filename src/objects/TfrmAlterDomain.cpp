/*
 * A dialog that changes an existing domain's type, NOT NULL, default and check, then runs the
 * script that applies the change. Prepare reads the domain and the columns with their own NOT NULL
 * in a short transaction, then fills the controls. It stores what plan later reads, so it must run
 * before the dialog is used. cbTipoCampoChange shows the size page that fits the chosen type. On
 * Ok, plan turns the controls into a DomainAlteration for planDomainAlteration, and okClick acts
 * on the resulting plan.
 */
#include "objects/TfrmAlterDomain.h"

#include "core/Language.h"
#include "ddl/TfrmExecuteScript.h"
#include "fb/Attachment.h"
#include "fb/Error.h"
#include "objects/DomainList.h"
#include "widgets/Ask.h"
#include "widgets/TranslateForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace qm::objects {

namespace {

// Indexes into Notebook1, in the order buildUi adds the pages, so the two must change together.
enum Page { DefaultPage, CharacterPage, BlobPage, NilPage };

// The box has no parent until a layout places it, and that layout's widget then owns it.
QSpinBox* spin(const char* name, int minimum, int maximum) {
    auto* box = new QSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    return box;
}

QWidget* page(const char* name) {
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

// Prepare appends a domain's own type name when it is missing from this list, so a BLOB domain
// still shows its type.
QStringList TfrmAlterDomain::typeNames() {
    // The domain types but BLOB: Firebird does not change a BLOB domain's type.
    QStringList names = DomainList::typeNames();
    names.removeAll(QStringLiteral("BLOB"));
    return names;
}

// Translation runs before the labels are measured, so the shared width fits the translated texts.
// The width is fixed at 420, while the height follows the laid-out contents.
TfrmAlterDomain::TfrmAlterDomain(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAlterDomain"));
    setWindowTitle(QStringLiteral("Alterar Domínio"));
    buildUi();
    widgets::TranslateForm(this, core::lang().LanguageFile);
    // The labels of the upper form, of the pages and of the rules share one column.
    int labelWidth = 0;
    // Two passes are needed because the widest label is known only after every label has been
    // measured.
    for (QLabel* l : findChildren<QLabel*>())
        labelWidth = std::max(labelWidth, l->sizeHint().width());
    for (QLabel* l : findChildren<QLabel*>())
        l->setMinimumWidth(labelWidth);
    setFixedSize(QSize(420, sizeHint().height()));
}

// Stacks the name and type form, the page of size controls, the default and check form, and the
// buttons. Signals are connected last, once every widget exists.
void TfrmAlterDomain::buildUi() {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Read-only, because this dialog does not rename the domain.
    spedtNomeDomain = new QLineEdit;
    spedtNomeDomain->setObjectName(QStringLiteral("spedtNomeDomain"));
    spedtNomeDomain->setReadOnly(true);
    cbTipoCampo = new QComboBox;
    cbTipoCampo->setObjectName(QStringLiteral("cbTipoCampo"));
    cbTipoCampo->addItems(typeNames());
    chkNulo = new QCheckBox(QStringLiteral("Não NULO"));
    chkNulo->setObjectName(QStringLiteral("chkNulo"));
    const auto label = [](const char* name, const QString& text) {
        auto* l = new QLabel(text);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    form->addRow(label("lblNome", QStringLiteral("Nome")), spedtNomeDomain);
    form->addRow(label("lblTipo", QStringLiteral("Tipo do Domínio")), cbTipoCampo);
    form->addRow(QString(), chkNulo);
    layout->addLayout(form);

    Notebook1 = new QStackedWidget;
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    QWidget* numeric = page("Default");
    auto* numericForm = new QFormLayout(numeric);
    numericForm->setContentsMargins(0, 0, 0, 0);
    // Precision runs from 1 to 18 and scale from 0 to 18. Scale is not limited to the chosen
    // precision here.
    spedtPrecision = spin("spedtPrecision", 1, 18);
    spedtScale = spin("spedtScale", 0, 18);
    numericForm->addRow(label("lblPrecisao", QStringLiteral("Precisão")), spedtPrecision);
    numericForm->addRow(label("lblEscala", QStringLiteral("Escala")), spedtScale);
    QWidget* character = page("CaracterePage");
    auto* characterForm = new QFormLayout(character);
    characterForm->setContentsMargins(0, 0, 0, 0);
    // The length runs from 1 to 32765 characters.
    spedtLength = spin("spedtLength", 1, 32765);
    characterForm->addRow(label("lblTamanho", QStringLiteral("Tamanho")), spedtLength);
    QWidget* blob = page("BlobPage");
    auto* blobForm = new QFormLayout(blob);
    blobForm->setContentsMargins(0, 0, 0, 0);
    spedtSegment = spin("spedtSegment", 0, 65535);
    spedtSubType = spin("spedtSubType", -32768, 32767);
    // A BLOB domain keeps its type: Firebird does not change it.
    spedtSegment->setEnabled(false);
    spedtSubType->setEnabled(false);
    blobForm->addRow(label("lblSegmento", QStringLiteral("Tamanho do Segmento")), spedtSegment);
    blobForm->addRow(label("lblSubtipo", QStringLiteral("Subtipo")), spedtSubType);
    Notebook1->addWidget(numeric);
    Notebook1->addWidget(character);
    Notebook1->addWidget(blob);
    Notebook1->addWidget(page("NilPage"));
    // Shows the empty page until Prepare calls cbTipoCampoChange.
    Notebook1->setCurrentIndex(NilPage);
    layout->addWidget(Notebook1);

    auto* rules = new QFormLayout;
    edtDefault = new QLineEdit;
    edtDefault->setObjectName(QStringLiteral("edtDefault"));
    edtDefault->setPlaceholderText(QStringLiteral("DEFAULT ..."));
    mmCheck = new QPlainTextEdit;
    mmCheck->setObjectName(QStringLiteral("mmCheck"));
    mmCheck->setPlaceholderText(QStringLiteral("CHECK (VALUE ...)"));
    // Four lines of the editor's font plus 12 pixels.
    mmCheck->setFixedHeight(mmCheck->fontMetrics().height() * 4 + 12);
    rules->addRow(label("lblDefault", QStringLiteral("Valor Padrão")), edtDefault);
    rules->addRow(label("lblCheck", QStringLiteral("Verificação")), mmCheck);
    layout->addLayout(rules);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    SpTBXButton1 = new QPushButton(QStringLiteral("Ok"));
    SpTBXButton1->setObjectName(QStringLiteral("SpTBXButton1"));
    SpTBXButton1->setDefault(true);
    SpTBXButton2 = new QPushButton(QStringLiteral("Cancelar"));
    SpTBXButton2->setObjectName(QStringLiteral("SpTBXButton2"));
    buttons->addWidget(SpTBXButton1);
    buttons->addWidget(SpTBXButton2);
    layout->addLayout(buttons);

    // Changing the type switches the page. Cancel rejects without running anything.
    connect(cbTipoCampo, &QComboBox::currentIndexChanged, this, &TfrmAlterDomain::cbTipoCampoChange);
    connect(SpTBXButton1, &QPushButton::clicked, this, &TfrmAlterDomain::okClick);
    connect(SpTBXButton2, &QPushButton::clicked, this, &QDialog::reject);
}

// Compares against exact upper-case texts. Any other type, such as INTEGER, shows the empty page,
// and BLOB shows the disabled segment and subtype.
void TfrmAlterDomain::cbTipoCampoChange() {
    const QString type = cbTipoCampo->currentText();
    if (type == QStringLiteral("NUMERIC") || type == QStringLiteral("DECIMAL"))
        Notebook1->setCurrentIndex(DefaultPage);
    else if (type == QStringLiteral("CHAR") || type == QStringLiteral("VARCHAR"))
        Notebook1->setCurrentIndex(CharacterPage);
    else if (type == QStringLiteral("BLOB"))
        Notebook1->setCurrentIndex(BlobPage);
    else
        Notebook1->setCurrentIndex(NilPage);
}

// target and input are stored even when reading fails. The domain is read in a transaction local
// to this call, which is committed before the controls are filled. A missing domain or an
// fb::Error shows a message and returns false, leaving the controls unfilled.
bool TfrmAlterDomain::Prepare(const fb::Attachment& attachment, const core::ConnectionValues& target,
                              const Input& input) {
    m_target = target;
    m_input = input;
    try {
        fb::Transaction transaction(attachment);
        std::optional<DomainDefinition> domain = readDomain(transaction, input.domain);
        if (!domain) {
            widgets::Ask::error(this, QStringLiteral("Domínio não encontrado: ") + input.domain);
            return false;
        }
        m_domain = *domain;
        m_columns = columnsWithOwnNotNull(transaction, input.domain);
        transaction.commit();
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
        return false;
    }
    spedtNomeDomain->setText(input.domain);
    const core::ColumnType& t = m_domain.type;
    const QString type = core::columnTypeName(t, core::TypeNameVariant::Domain);
    // A type the list does not offer (a BLOB, say) is shown as it is.
    if (cbTipoCampo->findText(type) < 0)
        cbTipoCampo->addItem(type);
    cbTipoCampo->setCurrentIndex(cbTipoCampo->findText(type));
    // Sizes the type does not use get defaults (length 10, precision 15, scale 2), so switching
    // types in the combo starts from them. The scale is stored negative, hence the minus.
    spedtLength->setValue(t.isCharacter() ? t.size() : 10);
    spedtPrecision->setValue(t.isExactNumeric() ? t.effectivePrecision() : 15);
    spedtScale->setValue(t.isExactNumeric() ? -t.scale : 2);
    spedtSegment->setValue(m_domain.type.segmentLength);
    spedtSubType->setValue(m_domain.type.subType);
    // NOT NULL starts from the caller's input, not the domain, and plan compares the box against
    // that same input.
    chkNulo->setChecked(input.notNull);
    edtDefault->setText(m_domain.defaultSource);
    mmCheck->setPlainText(m_domain.checkSource);
    // Called directly because setCurrentIndex emits no signal when the index does not change,
    // which would leave the page as it was.
    cbTipoCampoChange();
    return true;
}

// Starts from an unchanged copy of the domain. The type is replaced only when the combo has text,
// and the domain's subtype and segment length are kept. Default and check are trimmed, so blank
// text counts as empty.
AlterDomainPlan TfrmAlterDomain::plan() const {
    DomainAlteration a;
    a.from = m_domain;
    a.to = m_domain;
    const QString type = cbTipoCampo->currentText();
    if (!type.isEmpty())
        a.to = withChosenType(m_domain,
                              core::columnTypeFromName(type, spedtLength->value(), spedtPrecision->value(),
                                                       spedtScale->value(), m_domain.type.subType,
                                                       m_domain.type.segmentLength));
    a.to.defaultSource = edtDefault->text().trimmed();
    a.to.checkSource = mmCheck->toPlainText().trimmed();
    a.columnNotNullBefore = m_input.notNull;
    a.columnNotNullAfter = chkNulo->isChecked();
    a.columnsWithOwnNotNull = m_columns;
    return planDomainAlteration(a);
}

void TfrmAlterDomain::okClick() {
    const AlterDomainPlan p = plan();
    // A refusal leaves the dialog open so the user can change the inputs.
    if (!p.refusal.isEmpty()) {
        widgets::Ask::message(this, p.refusal + QStringLiteral("\n\nNada foi executado."), windowTitle(),
                              widgets::Ask::Icon::Warning);
        return;
    }
    // An empty plan means nothing changed, so the dialog closes as accepted without running
    // anything.
    if (p.script.isEmpty()) {
        accept();
        return;
    }
    // m_saved holds RunDDL's result, so a failed run keeps the dialog open for another try.
    m_saved = ddl::RunDDL(m_target, p.script, QStringLiteral("Editando Campo ") + m_input.column, true);
    if (m_saved)
        accept();
}

} // namespace qm::objects
