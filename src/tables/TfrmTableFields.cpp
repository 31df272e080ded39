/*
 * A dialog that splits a table's fields into two lists, available and in use, and moves them
 * between the lists with the arrow buttons or by double-click. Ok copies the in-use list, in its
 * current order, into m_chosen and accepts. Cancelar rejects and leaves m_chosen as it was.
 */
#include "tables/TfrmTableFields.h"

#include "core/Language.h"
#include "widgets/TranslateForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::tables {

TfrmTableFields::TfrmTableFields(const QString& table, const QStringList& tableFields,
                                 const QStringList& inUse, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmTableFields"));
    setWindowTitle(QStringLiteral("Campos da Tabela"));
    // Only a close button in the title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(460, 340);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Nome da Tabela:"));
    caption->setObjectName(QStringLiteral("lblTabela"));
    // The name is always shown in upper case, whatever case it was passed in.
    lblNomeTabela = new QLabel(table.toUpper());
    lblNomeTabela->setObjectName(QStringLiteral("lblNomeTabela"));
    QFont bold = lblNomeTabela->font();
    bold.setBold(true);
    lblNomeTabela->setFont(bold);
    header->addWidget(caption);
    header->addWidget(lblNomeTabela, 1);
    layout->addLayout(header);

    auto* lists = new QGridLayout;
    auto* availableLabel = new QLabel(QStringLiteral("Campos Disponíveis"));
    availableLabel->setObjectName(QStringLiteral("lblDisponiveis"));
    auto* inUseLabel = new QLabel(QStringLiteral("Campos em Uso"));
    inUseLabel->setObjectName(QStringLiteral("lblEmUso"));
    lstDisponiveis = new QListWidget;
    lstDisponiveis->setObjectName(QStringLiteral("lstDisponiveis"));
    lstEmUso = new QListWidget;
    lstEmUso->setObjectName(QStringLiteral("lstEmUso"));
    // Available keeps the table's order and leaves out fields already in use. The in-use list is
    // added as given, so a name the table lacks still shows there.
    for (const QString& f : tableFields)
        if (!inUse.contains(f))
            lstDisponiveis->addItem(f);
    lstEmUso->addItems(inUse);
    btnRemover = new QToolButton;
    btnRemover->setObjectName(QStringLiteral("btnRemover"));
    // The left arrow takes the current field out of use and the right arrow puts it into use,
    // matching the sides of the grid.
    btnRemover->setArrowType(Qt::LeftArrow);
    btnAdicionar = new QToolButton;
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    btnAdicionar->setArrowType(Qt::RightArrow);
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(btnRemover);
    arrows->addWidget(btnAdicionar);
    arrows->addStretch();
    lists->addWidget(availableLabel, 0, 0);
    lists->addWidget(inUseLabel, 0, 2);
    lists->addWidget(lstDisponiveis, 1, 0);
    lists->addLayout(arrows, 1, 1);
    lists->addWidget(lstEmUso, 1, 2);
    layout->addLayout(lists, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("Ok"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"));
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancelar);
    layout->addLayout(buttons);

    connect(btnRemover, &QToolButton::clicked, this, &TfrmTableFields::moveOutOfUse);
    connect(btnAdicionar, &QToolButton::clicked, this, &TfrmTableFields::moveIntoUse);
    // The double-clicked item is already current, and move() takes the current item, so the slot
    // needs no argument.
    connect(lstDisponiveis, &QListWidget::itemDoubleClicked, this, &TfrmTableFields::moveIntoUse);
    connect(lstEmUso, &QListWidget::itemDoubleClicked, this, &TfrmTableFields::moveOutOfUse);
    connect(btnOk, &QPushButton::clicked, this, [this] {
        // Cleared first, so the result is exactly the in-use list after all moves, in its
        // displayed order.
        m_chosen.clear();
        for (int i = 0; i < lstEmUso->count(); ++i)
            m_chosen << lstEmUso->item(i)->text();
        accept();
    });
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmTableFields::reject);
    // Runs last, over the widgets built above.
    widgets::TranslateForm(this, core::lang().LanguageFile);
}

void TfrmTableFields::move(QListWidget* from, QListWidget* to) {
    // An empty source list makes the move do nothing.
    if (from->count() == 0)
        return;
    // With no current row the first item moves, so pressing the right arrow with nothing selected
    // moves the top available field.
    const int row = from->currentRow() >= 0 ? from->currentRow() : 0;
    // takeItem removes the item without deleting it, and addItem hands it to the other list at its
    // end.
    QListWidgetItem* item = from->takeItem(row);
    to->addItem(item);
    // The moved item becomes current there, so the opposite arrow sends it straight back.
    to->setCurrentItem(item);
}

void TfrmTableFields::moveIntoUse() {
    move(lstDisponiveis, lstEmUso);
}

void TfrmTableFields::moveOutOfUse() {
    move(lstEmUso, lstDisponiveis);
}

} // namespace qm::tables
