/*
 * A modal dialog that builds a join's ON condition from two field lists. The user picks a "De"
 * field, an operator and a "Para" field, sees the comparison in lblCampos, and adds it to a list
 * with AND or OR. setTables fills the lists and table names. Each change of selection or operator
 * re-runs BuildJoinCondition, which refreshes the preview and enables the Add button. Ok
 * concatenates the list into m_condition and accepts the dialog. Texts are set in Portuguese and
 * then passed through TranslateForm.
 */
#include "querybuilder/TfrmJuncoes.h"

#include "core/Language.h"
#include "querybuilder/QueryBuilderState.h"
#include "widgets/TranslateForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qm::querybuilder {

TfrmJuncoes::TfrmJuncoes(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmJuncoes"));
    setWindowTitle(QStringLiteral("Junções"));
    setModal(true);

    pgcJuncoes = new QTabWidget(this);
    pgcJuncoes->setObjectName(QStringLiteral("pgcJuncoes"));
    tsJuncoes = new QWidget;
    tsJuncoes->setObjectName(QStringLiteral("tsJuncoes"));
    tsLista = new QWidget;
    tsLista->setObjectName(QStringLiteral("tsLista"));
    pgcJuncoes->addTab(tsJuncoes, QStringLiteral("Junções"));
    pgcJuncoes->addTab(tsLista, QStringLiteral("Lista de Junções"));

    lblTabelaDe = new QLabel(QStringLiteral("Tabela DE:"));
    lblTabelaDe->setObjectName(QStringLiteral("lblTabelaDe"));
    lblTabelaPara = new QLabel(QStringLiteral("Tabela Para:"));
    lblTabelaPara->setObjectName(QStringLiteral("lblTabelaPara"));
    lstDe = new QListWidget;
    lstDe->setObjectName(QStringLiteral("lstDe"));
    lstPara = new QListWidget;
    lstPara->setObjectName(QStringLiteral("lstPara"));
    auto* pages = new QGridLayout(tsJuncoes);
    pages->addWidget(lblTabelaDe, 0, 0);
    pages->addWidget(lblTabelaPara, 0, 1);
    pages->addWidget(lstDe, 1, 0);
    pages->addWidget(lstPara, 1, 1);
    lstJuncoes = new QListWidget;
    lstJuncoes->setObjectName(QStringLiteral("lstJuncoes"));
    (new QVBoxLayout(tsLista))->addWidget(lstJuncoes);

    auto* criteria = new QGroupBox(QStringLiteral(" Critérios "));
    criteria->setObjectName(QStringLiteral("gbCriterios"));
    spAnd = new QRadioButton(QStringLiteral("AND"));
    spAnd->setObjectName(QStringLiteral("spAnd"));
    // AND is the connective until the user picks OR.
    spAnd->setChecked(true);
    spOr = new QRadioButton(QStringLiteral("OR"));
    spOr->setObjectName(QStringLiteral("spOr"));
    cbOperador = new QComboBox;
    cbOperador->setObjectName(QStringLiteral("cbOperador"));
    cbOperador->addItems(joinOperators());
    lblCampos = new QLabel;
    lblCampos->setObjectName(QStringLiteral("lblCampos"));
    lblCampos->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblCampos->setMinimumWidth(200);
    auto* row = new QHBoxLayout;
    row->addWidget(spAnd);
    row->addWidget(spOr);
    row->addWidget(cbOperador);
    row->addWidget(lblCampos, 1);
    criteria->setLayout(row);

    SpTBXButton1 = new QPushButton(QStringLiteral("Adicionar"));
    SpTBXButton1->setObjectName(QStringLiteral("SpTBXButton1"));
    SpTBXButton2 = new QPushButton(QStringLiteral("Ok"));
    SpTBXButton2->setObjectName(QStringLiteral("SpTBXButton2"));
    SpTBXButton2->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpTBXButton1);
    buttons->addWidget(SpTBXButton2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcJuncoes, 1);
    layout->addWidget(criteria);
    layout->addLayout(buttons);

    // All three sources lead to BuildJoinCondition, so the preview and the Add button follow the
    // current choice.
    connect(lstDe, &QListWidget::currentRowChanged, this, &TfrmJuncoes::BuildJoinCondition);
    connect(lstPara, &QListWidget::currentRowChanged, this, &TfrmJuncoes::BuildJoinCondition);
    connect(cbOperador, &QComboBox::currentIndexChanged, this, &TfrmJuncoes::BuildJoinCondition);
    connect(SpTBXButton1, &QPushButton::clicked, this, &TfrmJuncoes::SpTBXButton1Click);
    connect(SpTBXButton2, &QPushButton::clicked, this, &TfrmJuncoes::SpTBXButton2Click);

    widgets::TranslateForm(this, core::lang().LanguageFile);
    // Run once at construction, so the preview shows " = " and Add starts disabled before any
    // tables are set.
    BuildJoinCondition();
    // A fixed size, large enough for the translated texts.
    resize(560, 400);
    // Whichever is larger of 560 x 400 and the layout's size hint, fixed from then on.
    setFixedSize(size().expandedTo(sizeHint()));
}

void TfrmJuncoes::setTables(const QString& fromTable, const QStringList& fromFields, const QString& toTable,
                            const QStringList& toFields) {
    m_fromTable = fromTable;
    m_toTable = toTable;
    lblTabelaDe->setText(fromTable);
    lblTabelaPara->setText(toTable);
    // Clearing the lists drops any selection, so the preview falls back to the operator alone
    // until new fields are picked.
    lstDe->clear();
    lstDe->addItems(fromFields);
    lstPara->clear();
    lstPara->addItems(toFields);
    BuildJoinCondition();
}

QString TfrmJuncoes::selectedField(const QListWidget* list) const {
    const QListWidgetItem* item = list->currentItem();
    // A current item that is not selected counts as no field; an empty string means nothing is
    // chosen.
    return item && item->isSelected() ? item->text() : QString();
}

QString TfrmJuncoes::currentCondition() const {
    // Example: De field ID of A, "=", Para field A_ID of B gives "A.ID = B.A_ID", with names
    // quoted where needed.
    return buildJoinCondition(m_fromTable, selectedField(lstDe), cbOperador->currentText(), m_toTable,
                              selectedField(lstPara));
}

void TfrmJuncoes::BuildJoinCondition() {
    lblCampos->setText(currentCondition());
    // A comparison is added only when both of its fields are chosen: half of one is no SQL.
    SpTBXButton1->setEnabled(!selectedField(lstDe).isEmpty() && !selectedField(lstPara).isEmpty());
}

void TfrmJuncoes::SpTBXButton1Click() {
    // Nothing is added unless both fields are chosen, the same rule that enables the button.
    if (!SpTBXButton1->isEnabled())
        return;
    // The first entry has no connective; later ones take AND or OR from the radio buttons at the
    // moment of adding, so one list can mix both.
    lstJuncoes->addItem(joinListEntry(currentCondition(), lstJuncoes->count() == 0, spAnd->isChecked()));
    // Switches to the list page so the new entry is visible.
    pgcJuncoes->setCurrentWidget(tsLista);
}

void TfrmJuncoes::SpTBXButton2Click() {
    QString text;
    // Entries carry their own leading connectives, so plain concatenation gives, for example, "A.X
    // = B.Y AND A.Z = B.W".
    for (int i = 0; i < lstJuncoes->count(); ++i)
        text += lstJuncoes->item(i)->text();
    // With nothing added yet, a comparison whose two fields are chosen is the condition.
    if (text.isEmpty() && SpTBXButton1->isEnabled())
        text = currentCondition();
    // Empty when nothing was added and no full comparison is chosen.
    m_condition = text;
    accept();
}

} // namespace qm::querybuilder
