#pragma once

#include "objects/ProcedureMetadata.h"

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTabWidget;
class QWidget;

namespace qm::widgets {
class SqlTextEdit;
}

namespace qm::objects {

// The values of a procedure's input parameters for one run: one row per parameter (name, type text
// and a control fitting the type), the composed statement on the "SQL" tab, "Ok" and "Cancelar".
class TfrmParametroProc : public QDialog {
    Q_OBJECT
public:
    explicit TfrmParametroProc(QWidget* parent = nullptr);

    void setProcedure(const QString& name, ProcedureKind kind);
    // Parallel lists, one entry per input parameter: name, type name, size text ("20", "15,2", "0").
    void setParameters(const QStringList& names, const QStringList& types, const QStringList& sizes);

    // Composes the statement from the controls into the "SQL" tab; false (with a message) when a value
    // cannot be read.
    bool BuildProcedureCall();
    bool isAccepted() const { return m_accepted; }
    QString sqlText() const;
    // The input controls in parameter order.
    const QList<QWidget*>& inputs() const { return m_inputs; }

    QTabWidget* SpTBXTabControl1 = nullptr;
    widgets::SqlTextEdit* synDDL = nullptr;
    QPushButton* SpTBXButton1 = nullptr; // "Ok"
    QPushButton* SpTBXButton2 = nullptr; // "Cancelar"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildRows();
    void SpTBXButton1Click();
    QString valueOf(QWidget* input, bool& ok) const;

    QString m_procedure;
    ProcedureKind m_kind = ProcedureKind::Selectable;
    QStringList m_names;
    QStringList m_types;
    QStringList m_sizes;
    QWidget* m_rows = nullptr;
    QList<QWidget*> m_inputs;
    bool m_built = false;
    bool m_accepted = false;
};

} // namespace qm::objects
