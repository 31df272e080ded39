#pragma once

#include "tables/NewTableDdl.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qm::widgets {
class SqlTextEdit;
}

namespace qm::tables {

// The auto-increment dialog of the new-table window: a new or existing generator with an optional
// trigger and procedure (the field editor's texts), or the column's own identity generator.
class TfrmAutoInc : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAutoInc(QWidget* parent = nullptr);

    // The table and column fed, the proposed generator and its initial value, and the database's user
    // generators (the first is selected).
    void setInputs(const QString& table, const QString& column, const QString& generator,
                   const QString& initialValue, const QStringList& generators);
    // The scheme the controls describe.
    ColumnAutoIncrement scheme() const;
    // The scheme once "Ok" was pressed; none otherwise.
    const std::optional<ColumnAutoIncrement>& chosenScheme() const { return m_result; }
    // The auto-increment text of the scheme (empty for an identity).
    QString autoIncrementText() const;

    QTabWidget* pgcAutoInc = nullptr;
    QRadioButton* rbNovoGerador = nullptr;
    QLineEdit* edtNewGenName = nullptr;
    QLineEdit* edtInitialValue = nullptr;
    QRadioButton* rbGeradorExistente = nullptr;
    QComboBox* cbGenName = nullptr;
    QRadioButton* rbIdentidade = nullptr;
    QCheckBox* chkCriarAutomatismo = nullptr;
    widgets::SqlTextEdit* synTrigger = nullptr;
    QCheckBox* chkCriarProcedimento = nullptr;
    widgets::SqlTextEdit* synProcedure = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancelar = nullptr;

private:
    void buildUi();
    QWidget* previewPage(const char* pageName, QCheckBox*& box, const char* boxName, const QString& boxText,
                         widgets::SqlTextEdit*& preview, const char* previewName);
    void choiceChanged();
    void updatePreviews();

    QString m_table;
    QString m_column;
    std::optional<ColumnAutoIncrement> m_result;
};

} // namespace qm::tables
