/*
 * The monitoring window. It shows the header figures of a snapshot and three grids of attachments,
 * transactions and statements, and can cancel a statement or disconnect an attachment. Refreshes
 * and actions both run through the one background runner: refresh reads a MonitorSnapshot off the
 * window and hands it to showSnapshot, and runAction stops any refresh, runs the MonitorActions
 * call, reports the outcome, then refreshes. m_snapshot keeps the last snapshot with the column
 * aliases from the server, while the grids get copies with translated captions. The timer and the
 * refresh settings stay in step through settingsChanged.
 */
#include "monitor/TfrmMonitor.h"

#include "core/Language.h"
#include "core/ProgramHome.h"
#include "fb/Error.h"
#include "monitor/MonitorSettings.h"
#include "widgets/Ask.h"
#include "widgets/DataGrid.h"
#include "widgets/TranslateForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qm::monitor {

namespace {

const QString Section = QStringLiteral("frmMonitor");
const QString Title = QStringLiteral("Monitoramento");

// The Portuguese captions of the snapshot's columns (key "col" + column in the language files).
const std::pair<const char*, const char*> ColumnCaptions[] = {
    {"ATTACHMENT_ID", "Conexão"},
    {"USER_NAME", "Usuário"},
    {"ROLE_NAME", "Papel"},
    {"REMOTE_ADDRESS", "Endereço remoto"},
    {"REMOTE_PROCESS", "Processo remoto"},
    {"REMOTE_PID", "PID remoto"},
    {"CLIENT_VERSION", "Versão do cliente"},
    {"CONNECTED_AT", "Conectado desde"},
    {"STATE", "Estado"},
    {"CHARACTER_SET", "Conjunto de caracteres"},
    {"OWN", "Própria"},
    {"READS", "Leituras"},
    {"WRITES", "Gravações"},
    {"FETCHES", "Buscas"},
    {"MARKS", "Marcações"},
    {"RECORD_READS", "Registros lidos"},
    {"MEMORY_USED", "Memória usada"},
    {"TRANSACTION_ID", "Transação"},
    {"STARTED_AT", "Iniciada em"},
    {"AGE_SECONDS", "Idade (s)"},
    {"ISOLATION", "Isolamento"},
    {"READ_ONLY", "Somente leitura"},
    {"LOCK_MODE", "Espera"},
    {"OLDEST_ACTIVE", "Ativa mais antiga"},
    {"MARKERS", "Marcadores"},
    {"STATEMENT_ID", "Instrução"},
    {"ELAPSED_MS", "Decorrido (ms)"},
    {"SQL_TEXT", "Texto SQL"},
    {"EXPLAINED_PLAN", "Plano"},
};

// An alias not in the table, such as one added to a query later, is shown as it is. A known alias
// looks up the key "col" + alias and falls back to the built-in caption.
QString columnCaption(const QString& alias) {
    for (const auto& [name, caption] : ColumnCaptions)
        if (alias == QLatin1String(name))
            return core::lang().text(Section, QStringLiteral("col") + alias, QString::fromUtf8(caption));
    return alias;
}

QLabel* namedLabel(QWidget* parent, const char* name, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Same rule as in the snapshot: NULL or a non-int64 value gives 0.
qint64 integer(const fb::Value& v) {
    return v.is<int64_t>() ? v.as<int64_t>() : 0;
}

} // namespace

TfrmMonitor::TfrmMonitor(const core::TItemKind& record, QWidget* parent)
    : QWidget(parent), m_record(record), m_attachments(std::make_unique<core::GridDataset>()),
      m_transactions(std::make_unique<core::GridDataset>()),
      m_statements(std::make_unique<core::GridDataset>()), m_runner(new core::BackgroundRunner(this)) {
    setObjectName(QStringLiteral("frmMonitor"));
    setWindowTitle(Title);
    auto* outer = new QVBoxLayout(this);

    // Commands.
    auto* bar = new QHBoxLayout;
    btnAtualizar = new QPushButton(QStringLiteral("Atualizar"), this);
    btnAtualizar->setObjectName(QStringLiteral("btnAtualizar"));
    btnAtualizar->setShortcut(Qt::Key_F5);
    chkAutoAtualizar = new QCheckBox(QStringLiteral("Atualizar a cada"), this);
    chkAutoAtualizar->setObjectName(QStringLiteral("chkAutoAtualizar"));
    spnIntervalo = new QSpinBox(this);
    spnIntervalo->setObjectName(QStringLiteral("spnIntervalo"));
    // The spin box uses the same limits that MonitorSettings clamps to, so a loaded value is
    // always in range.
    spnIntervalo->setRange(MonitorSettings::MinimumSeconds, MonitorSettings::MaximumSeconds);
    spnIntervalo->setSuffix(QStringLiteral(" s"));
    chkPlanos = new QCheckBox(QStringLiteral("Mostrar planos"), this);
    chkPlanos->setObjectName(QStringLiteral("chkPlanos"));
    btnCancelarInstrucao = new QPushButton(QStringLiteral("Cancelar instrução"), this);
    btnCancelarInstrucao->setObjectName(QStringLiteral("btnCancelarInstrucao"));
    btnDesconectar = new QPushButton(QStringLiteral("Desconectar"), this);
    btnDesconectar->setObjectName(QStringLiteral("btnDesconectar"));
    bar->addWidget(btnAtualizar);
    bar->addSpacing(8);
    bar->addWidget(chkAutoAtualizar);
    bar->addWidget(spnIntervalo);
    bar->addSpacing(8);
    bar->addWidget(chkPlanos);
    bar->addStretch();
    bar->addWidget(btnCancelarInstrucao);
    bar->addWidget(btnDesconectar);
    outer->addLayout(bar);

    // The database's transaction markers.
    gbTransacoesBase = new QGroupBox(QStringLiteral("Transações da base de dados"), this);
    gbTransacoesBase->setObjectName(QStringLiteral("gbTransacoesBase"));
    auto* grid = new QGridLayout(gbTransacoesBase);
    struct Figure {
        const char* label;
        const char* caption;
        QLabel** value;
        const char* name;
        const char* hint;
    };
    // Each entry names the caption label, its text, the member that receives the value label, that
    // label's object name and its tooltip. The object names let TranslateForm and the language
    // files address them.
    const Figure figures[] = {
        {"lblOIT", "OIT:", &valOIT, "valOIT", "Transação mais antiga de interesse"},
        {"lblOAT", "OAT:", &valOAT, "valOAT", "Transação ativa mais antiga"},
        {"lblOST", "OST:", &valOST, "valOST", "Transação instantânea (snapshot) mais antiga"},
        {"lblProxima", "Próxima:", &valProxima, "valProxima", "Próxima transação"},
        {"lblGapAtiva", "OAT − OIT:", &valGapAtiva, "valGapAtiva", ""},
        {"lblGapLimpeza", "OST − OIT:", &valGapLimpeza, "valGapLimpeza", "O que a limpeza (sweep) conta"},
        {"lblGapAberta", "Próxima − OAT:", &valGapAberta, "valGapAberta",
         "Cresce enquanto uma transação fica aberta"},
        {"lblIntervaloLimpeza", "Sweep:", &valIntervaloLimpeza, "valIntervaloLimpeza",
         "Intervalo de limpeza (sweep)"},
    };
    for (int i = 0; i < int(std::size(figures)); ++i) {
        const Figure& f = figures[i];
        *f.value = namedLabel(gbTransacoesBase, f.name, QStringLiteral("-"));
        (*f.value)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        (*f.value)->setMinimumWidth(60);
        QLabel* label = namedLabel(gbTransacoesBase, f.label, QString::fromUtf8(f.caption));
        label->setToolTip(QString::fromUtf8(f.hint));
        // Four figures per row, each as a caption and value pair: figure i goes to row i/4,
        // columns 2*(i%4) and 2*(i%4)+1. For example, figure 5 (OST − OIT) lands in row 1, columns
        // 2 and 3.
        grid->addWidget(label, i / 4, (i % 4) * 2);
        grid->addWidget(*f.value, i / 4, (i % 4) * 2 + 1);
    }
    lblDonoOAT = namedLabel(gbTransacoesBase, "lblDonoOAT");
    lblDonoOAT->setWordWrap(true);
    // The owner line takes row 2, under the eight figures, and spans all eight columns.
    grid->addWidget(lblDonoOAT, 2, 0, 1, 8);
    // Only the value columns (1, 3, 5, 7) stretch, so the captions keep their width.
    for (int c = 1; c < 8; c += 2)
        grid->setColumnStretch(c, 1);
    outer->addWidget(gbTransacoesBase);

    // Attachments, transactions, statements.
    pcMonitor = new QTabWidget(this);
    pcMonitor->setObjectName(QStringLiteral("pcMonitor"));
    grdConexoes = addGrid("tsConexoes", "grdConexoes", QStringLiteral("Conexões"), m_attachments.get());
    grdTransacoes =
        addGrid("tsTransacoes", "grdTransacoes", QStringLiteral("Transações"), m_transactions.get());
    grdInstrucoes =
        addGrid("tsInstrucoes", "grdInstrucoes", QStringLiteral("Instruções"), m_statements.get());
    outer->addWidget(pcMonitor, 1);

    lblStatus = namedLabel(this, "lblStatus");
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outer->addWidget(lblStatus);

    const MonitorSettings settings = MonitorSettings::load(core::home::configPath());
    spnIntervalo->setValue(settings.intervalSeconds);
    chkAutoAtualizar->setChecked(settings.autoRefresh);
    // m_loading is cleared only after the stored values are applied, because settingsChanged
    // returns early while it is set and the setValue and setChecked calls above would otherwise
    // write the settings straight back.
    m_loading = false;

    // Seconds to milliseconds. The largest interval, 3600 s, gives 3,600,000 ms.
    m_timer.setInterval(settings.intervalSeconds * 1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { refresh(); });
    connect(btnAtualizar, &QPushButton::clicked, this, [this] { refresh(); });
    connect(chkAutoAtualizar, &QCheckBox::toggled, this, &TfrmMonitor::settingsChanged);
    connect(spnIntervalo, &QSpinBox::valueChanged, this, &TfrmMonitor::settingsChanged);
    // Turning plans on or off takes effect on the next read, so a refresh starts at once.
    connect(chkPlanos, &QCheckBox::toggled, this, [this] { refresh(); });
    connect(btnCancelarInstrucao, &QPushButton::clicked, this, &TfrmMonitor::cancelStatement);
    connect(btnDesconectar, &QPushButton::clicked, this, &TfrmMonitor::disconnectAttachment);
    connect(pcMonitor, &QTabWidget::currentChanged, this, &TfrmMonitor::updateButtons);
    for (widgets::DataGrid* g : {grdConexoes, grdTransacoes, grdInstrucoes})
        connect(g, &widgets::DataGrid::currentRowChanged, this, &TfrmMonitor::updateButtons);
    if (settings.autoRefresh)
        m_timer.start();
    updateButtons();
    // Runs last, so the translated captions replace the Portuguese texts set above.
    widgets::TranslateForm(this, core::lang().LanguageFile);
}

TfrmMonitor::~TfrmMonitor() {
    // The timer stops first, so it cannot start a refresh while the runner is being stopped.
    m_timer.stop();
    m_runner->stop();
}

widgets::DataGrid* TfrmMonitor::addGrid(const char* page, const char* name, const QString& title,
                                        core::GridDataset* dataset) {
    auto* tab = new QWidget(pcMonitor);
    tab->setObjectName(QLatin1String(page));
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* g = new widgets::DataGrid(tab);
    g->setObjectName(QLatin1String(name));
    // The grid shows the dataset owned by the window through the unique_ptr members. The window's
    // pointer is kept apart from the grid.
    g->setDataset(dataset);
    g->setReportCaption(title);
    layout->addWidget(g);
    pcMonitor->addTab(tab, title);
    return g;
}

QString TfrmMonitor::text(const char* key, const char* portuguese) const {
    return core::lang().text(Section, QLatin1String(key), QString::fromUtf8(portuguese));
}

bool TfrmMonitor::connectDatabase() {
    // A record with no database reports it in the status line. refresh and runAction then do
    // nothing.
    if (!m_record.Database) {
        lblStatus->setText(text("msgSemBase", "Nenhuma base de dados."));
        return false;
    }
    try {
        // connect is called on every refresh and action. A failure shows the server's message in
        // the status line.
        m_record.Database->connect();
        return true;
    } catch (const fb::Error& e) {
        lblStatus->setText(e.message());
        return false;
    }
}

bool TfrmMonitor::refresh() {
    // A refresh is refused while the runner is busy with a refresh or an action. The false return
    // tells callers that no read started.
    if (m_runner->isRunning() || !connectDatabase())
        return false;
    // The attachment, the options and the shared result are captured by value for the job. The job
    // writes the snapshot into *result, and the completion reads it, so nothing of the window is
    // touched by the job.
    const fb::Attachment attachment = m_record.Database->attachment();
    SnapshotOptions options;
    options.plans = chkPlanos->isChecked();
    auto result = std::make_shared<MonitorSnapshot>();
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    btnAtualizar->setEnabled(false);
    m_runner->start([attachment, options,
                     result](core::JobContext&) { *result = MonitorSnapshot::read(attachment, options); },
                    [this, result, timer](const core::JobResult& r) {
                        // The button is re-enabled whether the read succeeded or failed.
                        btnAtualizar->setEnabled(true);
                        if (r.ok)
                            showSnapshot(*result, timer->elapsed());
                        else
                            lblStatus->setText(r.error);
                        updateButtons();
                        emit workFinished();
                    });
    return true;
}

void TfrmMonitor::showSnapshot(const MonitorSnapshot& snapshot, qint64 elapsedMs) {
    // The old snapshot is moved aside so showTable can find, by its key, the row that was current
    // before and select it again in the new data.
    MonitorSnapshot previous = std::move(m_snapshot);
    m_snapshot = snapshot;
    showTable(grdConexoes, m_attachments.get(), m_snapshot.attachments, previous.attachments,
              QStringLiteral("ATTACHMENT_ID"));
    showTable(grdTransacoes, m_transactions.get(), m_snapshot.transactions, previous.transactions,
              QStringLiteral("TRANSACTION_ID"));
    showTable(grdInstrucoes, m_statements.get(), m_snapshot.statements, previous.statements,
              QStringLiteral("STATEMENT_ID"));
    showHeader(m_snapshot.header);
    // Counts only statements whose STATE is ACTIVE, which is the number the status line calls
    // running. Idle and stalled statements are left out.
    int active = 0;
    for (int r = 0; r < int(m_snapshot.statements.rows.size()); ++r)
        if (m_snapshot.statements.value(r, QStringLiteral("STATE")).toString() == QLatin1String("ACTIVE"))
            ++active;
    lblStatus->setText(
        text("msgAtualizado", "Atualizado às %1: %2 conexões, %3 instruções em execução (%4 ms).")
            .arg(QLocale().toString(m_snapshot.taken.time(), QStringLiteral("HH:mm:ss")))
            .arg(m_snapshot.attachments.rows.size())
            .arg(active)
            .arg(elapsedMs));
}

void TfrmMonitor::showTable(widgets::DataGrid* grid, core::GridDataset* dataset, const MonitorTable& table,
                            const MonitorTable& previous, const QString& key) {
    // The row shown before stays current when it is still there.
    const int before = currentRow(grid);
    // The key is read from the previous snapshot, because the row index refers to what the grid
    // was showing.
    const fb::Value id = before >= 0 ? previous.value(before, key) : fb::Value();
    std::vector<fb::Column> columns = table.columns;
    // Only the copy given to the dataset gets the translated captions. m_snapshot keeps the server
    // aliases that value and findRow look up.
    for (fb::Column& c : columns)
        c.alias = columnCaption(c.alias);
    dataset->setRows(std::move(columns), table.rows);
    if (!id.isNull()) {
        // If the old row is gone, for example after its statement ended, the grid is left at
        // whatever row setRows leaves current.
        const int now = table.findRow(key, integer(id));
        if (now >= 0)
            grid->setCurrentRow(now);
    }
}

void TfrmMonitor::showHeader(const HeaderFigures& h) {
    const QLocale locale;
    valOIT->setText(locale.toString(h.oldestInteresting));
    valOAT->setText(locale.toString(h.oldestActive));
    valOST->setText(locale.toString(h.oldestSnapshot));
    valProxima->setText(locale.toString(h.nextTransaction));
    valGapAtiva->setText(locale.toString(h.activeGap()));
    valGapLimpeza->setText(locale.toString(h.sweepGap()));
    valGapAberta->setText(locale.toString(h.openGap()));
    valIntervaloLimpeza->setText(locale.toString(h.sweepInterval));
    // A transaction held open for longer than a sweep interval's worth of transactions blocks garbage
    // collection: its gap stands out.
    const qint64 limit = h.sweepInterval > 0 ? h.sweepInterval : 20000;
    valGapAberta->setStyleSheet(h.openGap() > limit ? QStringLiteral("color: #c00000; font-weight: bold;")
                                                    : QString());
    QString owner;
    // An attachment id of 0 comes from the NULL of the LEFT JOIN: the oldest active transaction is
    // not in this user's view of MON$TRANSACTIONS.
    if (h.oldestActiveAttachment == 0)
        owner = text("msgOATInvisivel", "A transação ativa mais antiga (%1) não está visível.")
                    .arg(h.oldestActive);
    else if (h.oldestActiveAttachment == m_snapshot.ownAttachment)
        owner =
            text("msgOATPropria", "A transação ativa mais antiga (%1) é a da própria leitura: nenhuma outra "
                                  "transação está aberta há mais tempo.")
                .arg(h.oldestActive);
    else
        owner = text("msgOATDono", "A transação ativa mais antiga (%1) é da conexão %2, iniciada em %3.")
                    .arg(h.oldestActive)
                    .arg(h.oldestActiveAttachment)
                    .arg(locale.toString(h.oldestActiveStarted, QLocale::ShortFormat));
    lblDonoOAT->setText(owner);
}

int TfrmMonitor::currentRow(widgets::DataGrid* grid) const {
    // -1 when the grid's dataset is missing or closed, which happens before the first successful
    // refresh. Callers treat -1 as "no row chosen".
    return grid->dataset() && grid->dataset()->isOpen() ? grid->currentRow() : -1;
}

const MonitorTable* TfrmMonitor::currentTable(widgets::DataGrid** grid) const {
    // Tab 0 is attachments and tab 1 is transactions. Any other index falls to statements.
    widgets::DataGrid* g = pcMonitor->currentIndex() == 0   ? grdConexoes
                           : pcMonitor->currentIndex() == 1 ? grdTransacoes
                                                            : grdInstrucoes;
    if (grid)
        *grid = g;
    return g == grdConexoes     ? &m_snapshot.attachments
           : g == grdTransacoes ? &m_snapshot.transactions
                                : &m_snapshot.statements;
}

void TfrmMonitor::updateButtons() {
    widgets::DataGrid* grid = nullptr;
    currentTable(&grid);
    const bool onStatements = grid == grdInstrucoes;
    btnCancelarInstrucao->setEnabled(onStatements && currentRow(grid) >= 0);
    // Disconnect works from any tab with a current row, because each of the three tables carries
    // ATTACHMENT_ID.
    btnDesconectar->setEnabled(currentRow(grid) >= 0);
}

void TfrmMonitor::settingsChanged() {
    if (m_loading)
        return;
    // Every change applies the interval at once and saves both settings to the configuration file.
    m_timer.setInterval(spnIntervalo->value() * 1000);
    if (chkAutoAtualizar->isChecked())
        m_timer.start();
    else
        m_timer.stop();
    MonitorSettings s;
    s.intervalSeconds = spnIntervalo->value();
    s.autoRefresh = chkAutoAtualizar->isChecked();
    s.save(core::home::configPath());
}

void TfrmMonitor::cancelStatement() {
    const int row = currentRow(grdInstrucoes);
    if (row < 0) {
        widgets::Ask::message(
            this, text("msgEscolhaInstrucao", "Escolha uma instrução na página Instruções."), windowTitle());
        return;
    }
    // Both ids come from the unmodified snapshot by alias. A missing value reads as 0.
    const qint64 statement = integer(m_snapshot.statements.value(row, QStringLiteral("STATEMENT_ID")));
    const qint64 attachment = integer(m_snapshot.statements.value(row, QStringLiteral("ATTACHMENT_ID")));
    // The window refuses its own statements before asking. deleteRow checks the same on the server
    // through CURRENT_CONNECTION.
    if (attachment == m_snapshot.ownAttachment) {
        widgets::Ask::message(
            this,
            text("msgPropriaInstrucao", "A instrução %1 é do próprio programa e não é cancelada.")
                .arg(statement),
            windowTitle(), widgets::Ask::Icon::Warning);
        return;
    }
    if (!widgets::Ask::question(
            this,
            text("qstCancelar", "Cancelar a instrução %1 da conexão %2?").arg(statement).arg(attachment),
            windowTitle()))
        return;
    runAction(text("txtInstrucao", "A instrução %1").arg(statement),
              [statement](const fb::Attachment& a) { return MonitorActions::cancelStatement(a, statement); });
}

void TfrmMonitor::disconnectAttachment() {
    widgets::DataGrid* grid = nullptr;
    const MonitorTable* table = currentTable(&grid);
    const int row = currentRow(grid);
    if (row < 0) {
        widgets::Ask::message(this, text("msgEscolhaConexao", "Escolha uma conexão."), windowTitle());
        return;
    }
    // The attachment id comes from whichever tab is current, so a row of the transactions or
    // statements tab disconnects the attachment that owns it.
    const qint64 attachment = integer(table->value(row, QStringLiteral("ATTACHMENT_ID")));
    if (attachment == m_snapshot.ownAttachment) {
        widgets::Ask::message(
            this,
            text("msgPropriaConexao", "A conexão %1 é a do próprio programa e não é desconectada.")
                .arg(attachment),
            windowTitle(), widgets::Ask::Icon::Warning);
        return;
    }
    // The user and process come from the attachments table. If the attachment is not there,
    // findRow gives -1 and value returns a default value for both.
    const int a = m_snapshot.attachments.findRow(QStringLiteral("ATTACHMENT_ID"), attachment);
    const QString who = m_snapshot.attachments.value(a, QStringLiteral("USER_NAME")).toString();
    const QString process = m_snapshot.attachments.value(a, QStringLiteral("REMOTE_PROCESS")).toString();
    if (!widgets::Ask::question(this,
                                text("qstDesconectar", "Desconectar a conexão %1 (usuário %2, processo %3)?")
                                    .arg(attachment)
                                    .arg(who, process.isEmpty() ? QStringLiteral("-") : process),
                                windowTitle()))
        return;
    runAction(text("txtConexao", "A conexão %1").arg(attachment),
              [attachment](const fb::Attachment& at) { return MonitorActions::disconnect(at, attachment); });
}

void TfrmMonitor::runAction(const QString& what, std::function<ActionOutcome(const fb::Attachment&)> action) {
    if (!connectDatabase())
        return;
    // A refresh under way is dropped: a new one follows the action.
    m_runner->stop();
    const fb::Attachment attachment = m_record.Database->attachment();
    // Done is the starting value. A failing job leaves it unused, because the r.ok check comes
    // first.
    auto outcome = std::make_shared<ActionOutcome>(ActionOutcome::Done);
    m_runner->start(
        [attachment, action, outcome](core::JobContext&) { *outcome = action(attachment); },
        [this, what, outcome](const core::JobResult& r) {
            // A server refusal arrives as a failed job with the error text, for example when the
            // user lacks the right to delete the row.
            if (!r.ok) {
                widgets::Ask::error(this,
                                    text("msgRecusado", "O servidor recusou o pedido:") + u'\n' + r.error);
            } else if (*outcome == ActionOutcome::OwnAttachment) {
                widgets::Ask::message(
                    this, text("msgPropria", "%1 é do próprio programa: pedido recusado.").arg(what),
                    windowTitle(), widgets::Ask::Icon::Warning);
            } else if (*outcome == ActionOutcome::NotFound) {
                widgets::Ask::message(this,
                                      text("msgNaoEncontrada",
                                           "%1 não existe mais, ou é de outro usuário e o usuário %2 "
                                           "não tem o direito de vê-la.")
                                          .arg(what, m_record.Database->UserName()),
                                      windowTitle(), widgets::Ask::Icon::Warning);
            }
            // Runs after every outcome, including errors, so the grids match the server after the
            // action.
            refresh();
        });
}

void TfrmMonitor::closeEvent(QCloseEvent* event) {
    m_timer.stop();
    // Stopping both on close keeps a refresh from finishing into a window that is going away.
    m_runner->stop();
    QWidget::closeEvent(event);
}

std::vector<shell::WindowEntry> TfrmMonitor::registrations() {
    shell::WindowEntry entry;
    entry.command = QStringLiteral("Monitor");
    entry.scope = shell::WindowScope::Database;
    entry.title = Title;
    entry.formSection = Section;
    entry.imageIndex = 0;
    entry.needs = shell::WindowEntry::Needs::Record;
    // needs is Record, and the created window keeps the record it is given.
    entry.create = [](const shell::OpenRequest& request) -> QWidget* {
        return new TfrmMonitor(*request.record);
    };
    // Opened again, the window reads a new snapshot.
    entry.present = [](QWidget* form, const shell::OpenRequest&) {
        static_cast<TfrmMonitor*>(form)->refresh();
    };
    return {entry};
}

bool TfrmMonitor::waitIdle(int msecs) {
    // Returns what the runner's wait reports for the given time.
    return m_runner->wait(msecs);
}

} // namespace qm::monitor
