#pragma once

#include "comparer/TObjs.h"
#include "core/ConnectionValues.h"
#include "core/TItemKind.h"
#include "shell/WindowRegistry.h"

#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;

namespace qm::core {
class BackgroundRunner;
}

namespace qm::comparer {

using core::TItemKind;
class CompareRun;
struct CompareRunResult;
class ScriptVerify;
struct VerifyReport;

// "Comparador de Bases de Dados": picks two registered databases and the kinds of objects to compare,
// reads and compares them on a worker thread (the log page shows the readers' lines) and hands the
// difference script with the target's connection to a new script executor window, then closes.
class TfrmDatabaseComp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDatabaseComp(QWidget* parent = nullptr);
    ~TfrmDatabaseComp() override;

    // Receives the script and the target's connection at the end of a run: a new script executor window
    // by default.
    // warning: empty, or what a failed verification of the script found.
    using HandOver = std::function<void(const QString& script, const core::ConnectionValues& target,
                                        const QString& warning)>;
    void setHandOver(HandOver handOver) { m_handOver = std::move(handOver); }
    // Chooses a registered database (the picker dialog unless tests put another in place).
    using Picker = std::function<std::optional<TItemKind>(QWidget* owner)>;
    void setPicker(Picker picker) { m_picker = std::move(picker); }

    // The database behind the fields, as chosen.
    void setSource(const TItemKind& record);
    void setTarget(const TItemKind& record);

    void edtSourceDButtonClick();
    void edtTargetDButtonClick();
    void SpTBXItem1Click(); // run
    // "Verificar script": compares, proves the script on a copy of the target and shows the report in
    // the log page; nothing is handed over.
    void SpTBXItemVerifyClick();
    void cancelRun();
    bool isRunning() const;
    const TCompareObjects& compareObjects() const { return m_objects; }

    // The commands that open the window, for the program's list of windows.
    static std::vector<shell::WindowEntry> registrations();

    QAction* SpTBXItem1;
    QAction* SpTBXItemCancel;
    QAction* SpTBXItemVerify;
    QCheckBox* chkVerify; // verify before the script is handed over
    QTabWidget* pgMain;
    QWidget* tsOptions;
    QWidget* tsLog;
    QPlainTextEdit* synSQL;
    QLineEdit* edtSourceD;
    QLineEdit* edtTargetD;
    QProgressBar* pbProgress;
    std::map<TCompareObject, QCheckBox*> checkBoxes;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QWidget* buildOptions();
    void appendLog(const QString& line);
    void start(bool verify, bool handOver);
    void runFinished(const CompareRunResult& result, const VerifyReport* report, bool handOver);
    void updateCommands();
    static TConnectionOptions connectionOf(const TItemKind& record);
    bool pick(QLineEdit* field, std::optional<TConnectionOptions>& slot);

    TCompareObjects m_objects = allCompareObjects();
    std::optional<TConnectionOptions> m_source;
    std::optional<TConnectionOptions> m_target;
    HandOver m_handOver;
    Picker m_picker;
    std::shared_ptr<CompareRun> m_run;
    std::shared_ptr<ScriptVerify> m_verify;
    core::BackgroundRunner* m_runner;
};

} // namespace qm::comparer
