#pragma once

#include "core/ConnectionValues.h"
#include "core/TItemKind.h"
#include "datacompare/DataCompare.h"
#include "shell/WindowRegistry.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm::core {
class BackgroundRunner;
struct JobResult;
} // namespace qm::core

namespace qm::datacompare {

using core::TItemKind;

// "Comparador de Dados": picks two registered databases and the tables they share (each with the key
// that matches its rows), compares their rows on a worker thread with progress per table and a stop
// command, shows what each table needs, and hands the synchronising script with the target's
// connection to a new script executor window.
class TfrmDataComp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDataComp(QWidget* parent = nullptr);
    ~TfrmDataComp() override;

    using HandOver = std::function<void(const QString& script, const core::ConnectionValues& target)>;
    void setHandOver(HandOver handOver) { m_handOver = std::move(handOver); }
    using Picker = std::function<std::optional<TItemKind>(QWidget* owner)>;
    void setPicker(Picker picker) { m_picker = std::move(picker); }

    void setSource(const TItemKind& record);
    void setTarget(const TItemKind& record);
    void edtSourceDButtonClick();
    void edtTargetDButtonClick();
    void runClick();
    void cancelRun();
    void scriptClick();
    bool isRunning() const;
    const QString& script() const { return m_script; }

    static std::vector<shell::WindowEntry> registrations();

    QAction* actRun;
    QAction* actCancel;
    QAction* actScript;
    QLineEdit* edtSourceD;
    QLineEdit* edtTargetD;
    QTreeWidget* tvTables;
    QCheckBox* chkWithoutDelete;
    QProgressBar* pbProgress;
    QLabel* lblStatus;

    // The columns of tvTables.
    enum Column { ColTable, ColKey, ColInserted, ColUpdated, ColDeleted, ColState };

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void pick(bool source);
    void loadTables();
    QTreeWidgetItem* itemOf(const QString& table) const;
    void showTable(const TableDifference& difference);
    void runFinished(const DataCompareResult& result, const core::JobResult& outcome);
    void updateCommands();

    std::optional<core::ConnectionValues> m_source;
    std::optional<core::ConnectionValues> m_target;
    HandOver m_handOver;
    Picker m_picker;
    std::shared_ptr<DataCompareRun> m_run;
    core::BackgroundRunner* m_runner;
    QString m_script;
};

} // namespace qm::datacompare
