#pragma once

#include "core/BackgroundRunner.h"
#include "core/GridDataset.h"
#include "core/TItemKind.h"
#include "monitor/MonitorActions.h"
#include "monitor/MonitorSnapshot.h"
#include "shell/WindowRegistry.h"

#include <QTimer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace qm::widgets {
class DataGrid;
}

namespace qm::monitor {

// "Monitoramento": who is attached to one database, their transactions and statements, and the
// database's transaction markers, read as one monitoring snapshot on the background runner (on demand
// and every N seconds). Statements can be cancelled and attachments ended, each after a question;
// the program's own attachment is refused.
class TfrmMonitor : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMonitor(const core::TItemKind& record, QWidget* parent = nullptr);
    ~TfrmMonitor() override;

    static std::vector<shell::WindowEntry> registrations();

    // Reads a new snapshot unless one is being read; false when none started.
    bool refresh();
    void cancelStatement();
    void disconnectAttachment();
    bool isBusy() const { return m_runner->isRunning(); }
    // Waits until the work under way ended and its outcome was shown (tests).
    bool waitIdle(int msecs = 30000);
    const MonitorSnapshot& snapshot() const { return m_snapshot; }

    QPushButton* btnAtualizar;
    QCheckBox* chkAutoAtualizar;
    QSpinBox* spnIntervalo;
    QCheckBox* chkPlanos;
    QPushButton* btnCancelarInstrucao;
    QPushButton* btnDesconectar;
    QGroupBox* gbTransacoesBase;
    QLabel* valOIT;
    QLabel* valOAT;
    QLabel* valOST;
    QLabel* valProxima;
    QLabel* valGapAtiva;
    QLabel* valGapLimpeza;
    QLabel* valGapAberta;
    QLabel* valIntervaloLimpeza;
    QLabel* lblDonoOAT;
    QTabWidget* pcMonitor;
    widgets::DataGrid* grdConexoes;
    widgets::DataGrid* grdTransacoes;
    widgets::DataGrid* grdInstrucoes;
    QLabel* lblStatus;

signals:
    // A refresh or an action ended and its outcome is shown.
    void workFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    widgets::DataGrid* addGrid(const char* page, const char* name, const QString& title,
                               core::GridDataset* dataset);
    void showSnapshot(const MonitorSnapshot& snapshot, qint64 elapsedMs);
    void showTable(widgets::DataGrid* grid, core::GridDataset* dataset, const MonitorTable& table,
                   const MonitorTable& previous, const QString& key);
    void showHeader(const HeaderFigures& h);
    void updateButtons();
    void settingsChanged();
    // The snapshot row the grid's current row shows, -1 when none.
    int currentRow(widgets::DataGrid* grid) const;
    // The table and grid of the page shown.
    const MonitorTable* currentTable(widgets::DataGrid** grid = nullptr) const;
    bool connectDatabase();
    void runAction(const QString& what, std::function<ActionOutcome(const fb::Attachment&)> action);
    QString text(const char* key, const char* portuguese) const;

    core::TItemKind m_record;
    MonitorSnapshot m_snapshot;
    std::unique_ptr<core::GridDataset> m_attachments;
    std::unique_ptr<core::GridDataset> m_transactions;
    std::unique_ptr<core::GridDataset> m_statements;
    core::BackgroundRunner* m_runner;
    QTimer m_timer;
    bool m_loading = true; // while the settings are put into the controls
};

} // namespace qm::monitor
