#pragma once

#include "core/TItemKind.h"
#include "objects/TriggerMetadata.h"
#include "shell/WindowRegistry.h"

#include <QWidget>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace fb {
class Transaction;
}
namespace qm::widgets {
class SqlTextEdit;
}

namespace qm::objects {

// The triggers window: one trigger as a form (name, table, position, active flag, moment, events) and
// its body, with its creation script on a read-only tab. Edit mode saves an existing trigger with
// ALTER TRIGGER; create mode makes a new one with CREATE TRIGGER, refreshes the explorer and closes.
class TfrmTriggersWnd : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Edit, Create };

    TfrmTriggersWnd(const core::TItemKind& selected, Mode mode, QWidget* parent = nullptr);
    ~TfrmTriggersWnd() override;

    static std::vector<shell::WindowEntry> registrations();
    // "Automatismo: [node] : connection (database path)": the caption of a create-mode window.
    static QString createCaption(const core::TItemKind& selected);

    Mode mode() const { return m_mode; }
    const QString& triggerName() const { return m_objectName; }
    const TriggerRow& stored() const { return m_row; }
    // The form or the body differs from what was loaded (or preset).
    bool hasUnsavedEdits() const;
    // What the form says now.
    TriggerForm form() const;

    // Run by the opener right after creation: loads the trigger (edit mode) or presets a new one.
    void PrepareTrigger();
    void LoadTrigger();
    void GenerateTriggerDDL();
    // Saves the form; true when the user committed.
    bool SaveTrigger();

    // The kind a new trigger is made as: table, database or DDL.
    TriggerKind kind() const;
    void setKind(TriggerKind kind);
    // The DDL events checked in the list, in its order.
    QStringList checkedDdlEvents() const;

    QToolButton* SpTBXItem1 = nullptr;
    QTabWidget* SpTBXTabControl1 = nullptr;
    QLineEdit* edtNomeTri = nullptr;
    QComboBox* cbKind = nullptr;
    QComboBox* cbTables = nullptr;
    QSpinBox* edtPosition = nullptr;
    QCheckBox* chkAtivo = nullptr;
    QComboBox* cbTypeTrig = nullptr;
    QCheckBox* chkInsert = nullptr;
    QCheckBox* chkUpdate = nullptr;
    QCheckBox* chkDelete = nullptr;
    QLabel* lblEventos = nullptr;
    QLabel* lblEvento = nullptr;
    QComboBox* cbDbEvent = nullptr;
    QCheckBox* chkAnyDdl = nullptr;
    QListWidget* lstDdlEvents = nullptr;
    widgets::SqlTextEdit* synDDL = nullptr;
    widgets::SqlTextEdit* SynMemo1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    // Shows the fields of the kind chosen in cbKind (create mode) or of the loaded trigger.
    void showKindFields();
    void FormShow();
    bool ensureTransaction();
    void markClean();
    QString formKey() const;

    core::TItemKind m_selected;
    Mode m_mode;
    QString m_objectName;
    std::unique_ptr<fb::Transaction> m_transaction;
    TriggerRow m_row;
    QString m_cleanKey;
    bool m_shown = false;
    bool m_closing = false;
};

} // namespace qm::objects
