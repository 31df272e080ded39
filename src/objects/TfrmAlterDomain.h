#pragma once

#include "core/ConnectionValues.h"
#include "objects/DomainDdl.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace fb {
class Attachment;
}

namespace qm::objects {

// The alter-domain dialog of the field editor: changes the type, size, NOT NULL, default and check of
// the domain a column is built on, with ALTER DOMAIN (and ALTER TABLE ... DROP NOT NULL for the columns
// of the domain when NOT NULL is cleared) run through RunDDL. A change Firebird cannot make in place is
// refused before anything runs.
class TfrmAlterDomain : public QDialog {
    Q_OBJECT
public:
    // What the field editor hands over: the column's domain, the column's NOT NULL mark and its name.
    // The dialog shows the domain as the database holds it when it opens.
    struct Input {
        QString domain;
        bool notNull = false;
        QString column;
    };

    explicit TfrmAlterDomain(QWidget* parent = nullptr);

    // Reads the domain through the attachment (the table window's database) and fills the controls;
    // target runs the DDL. False, with the error shown, when the domain cannot be read.
    bool Prepare(const fb::Attachment& attachment, const core::ConnectionValues& target, const Input& input);

    // The script "Ok" would run, or the refusal; built from the controls.
    AlterDomainPlan plan() const;
    // "Ok": runs the script; the dialog closes when it was committed.
    void okClick();
    bool saved() const { return m_saved; }

    QLineEdit* spedtNomeDomain = nullptr;
    QComboBox* cbTipoCampo = nullptr;
    QCheckBox* chkNulo = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    QSpinBox* spedtPrecision = nullptr;
    QSpinBox* spedtScale = nullptr;
    QSpinBox* spedtLength = nullptr;
    QSpinBox* spedtSegment = nullptr;
    QSpinBox* spedtSubType = nullptr;
    QLineEdit* edtDefault = nullptr;
    QPlainTextEdit* mmCheck = nullptr;
    QPushButton* SpTBXButton1 = nullptr; // "Ok"
    QPushButton* SpTBXButton2 = nullptr; // "Cancelar"

    // The types the dialog offers.
    static QStringList typeNames();

private:
    void buildUi();
    void cbTipoCampoChange();

    core::ConnectionValues m_target;
    Input m_input;
    DomainDefinition m_domain;
    std::vector<DomainColumn> m_columns;
    bool m_saved = false;
};

} // namespace qm::objects
