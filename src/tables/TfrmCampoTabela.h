#pragma once

#include "tables/FieldDdl.h"
#include "tables/TableMetadata.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;

namespace qm::widgets {
class SqlTextEdit;
}

namespace qm::tables {

// The field editor: composes the ALTER TABLE ... ADD of a new column (with an optional auto-increment
// scheme), or renames a column. It runs nothing; the table window runs resultText().
class TfrmCampoTabela : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCampoTabela(QWidget* parent = nullptr);

    void setNewMode(const QString& table);
    void setAlterMode(const QString& table, const tables::TableField& field);
    // Reads domains, generators and table names; shows the mode's pages. Throws fb::Error.
    void Prepare(tables::TableMetadata& metadata);

    int mode() const { return m_mode; }
    // Empty unless "Ok" was pressed and there was something to do.
    const QString& resultText() const { return m_result; }
    // The column statement of the current choices (new mode).
    QString columnStatement() const;
    QString autoIncrementText() const;
    void okClick();

    QLineEdit* edtNomeTab = nullptr;
    QLineEdit* edtNomeCampo = nullptr;
    QCheckBox* spchkNulo = nullptr;
    QCheckBox* spchkChave = nullptr;
    QTabWidget* pgcCampo = nullptr;
    QWidget* tsDominio = nullptr;
    QWidget* tsTipoCampo = nullptr;
    QWidget* tsAutoinc = nullptr;
    QWidget* tsComputado = nullptr;
    QWidget* tsDDL = nullptr;
    QComboBox* spcbDomains = nullptr;
    QPushButton* spEditarDom = nullptr;
    QCheckBox* chkAutoinc = nullptr;
    QPlainTextEdit* mmInfo = nullptr;
    QComboBox* cbTipoCampo = nullptr;
    QStackedWidget* pgTipo = nullptr;
    QSpinBox* edtPrecisao = nullptr;
    QSpinBox* edtEscala = nullptr;
    QSpinBox* edtTamanho = nullptr;
    QSpinBox* edtSegmento = nullptr;
    QSpinBox* edtSubtipo = nullptr;
    QCheckBox* chkAutoInc2 = nullptr;
    QRadioButton* rbNovoGerador = nullptr;
    QLineEdit* edtNewGenName = nullptr;
    QLineEdit* edtInitialValue = nullptr;
    QRadioButton* rbGeradorExistente = nullptr;
    QComboBox* cbGenName = nullptr;
    QCheckBox* chkCriarAutomatismo = nullptr;
    widgets::SqlTextEdit* synTrigger = nullptr;
    QCheckBox* chkCriarProcedimento = nullptr;
    widgets::SqlTextEdit* synProcedure = nullptr;
    widgets::SqlTextEdit* synComputedBy = nullptr;
    widgets::SqlTextEdit* synSQL = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancelar = nullptr;

private:
    void buildUi();
    QWidget* buildDomainPage();
    QWidget* buildTypePage();
    QWidget* buildAutoIncrementPage();
    void spcbDomainsChange();
    // "Editar Domínio": the alter-domain dialog for the column's domain.
    void spEditarDomClick();
    void cbTipoCampoChange();
    void chkAutoincClick(bool checked);
    void synComputedByChange();
    void fillDomainInfo(const QString& domain);
    void updatePreviews();
    bool autoIncrementAsked() const;
    QString generatorName() const;

    tables::TableMetadata* m_metadata = nullptr;
    int m_mode = 1;
    QString m_table;
    QString m_oldName;
    tables::TableField m_field;
    QString m_result;
};

} // namespace qm::tables
