#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qm::querybuilder {

// "Junções": builds the ON condition of a join row from the fields of its "De" and "Para" tables.
// Each "Adicionar" adds the comparison shown to the list (after the first, with AND or OR); "Ok"
// hands the list over as one condition.
class TfrmJuncoes : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJuncoes(QWidget* parent = nullptr);

    // The tables' names as the condition qualifies their fields (the "Para" table's alias when it has
    // one) and their fields.
    void setTables(const QString& fromTable, const QStringList& fromFields, const QString& toTable,
                   const QStringList& toFields);
    // The comparison being built, as lblCampos shows it.
    QString currentCondition() const;
    // The condition made of the list's entries (with none, the comparison shown when it is whole);
    // empty unless "Ok" was pressed.
    const QString& condition() const { return m_condition; }

    void BuildJoinCondition();
    void SpTBXButton1Click(); // Adicionar
    void SpTBXButton2Click(); // Ok

    QTabWidget* pgcJuncoes;
    QWidget* tsJuncoes;
    QWidget* tsLista;
    QLabel* lblTabelaDe;
    QLabel* lblTabelaPara;
    QListWidget* lstDe;
    QListWidget* lstPara;
    QListWidget* lstJuncoes;
    QRadioButton* spAnd;
    QRadioButton* spOr;
    QComboBox* cbOperador;
    QLabel* lblCampos;
    QPushButton* SpTBXButton1;
    QPushButton* SpTBXButton2;

private:
    QString selectedField(const QListWidget* list) const;

    QString m_fromTable;
    QString m_toTable;
    QString m_condition;
};

} // namespace qm::querybuilder
