/*
 * Builds the dialog that exports a query result as an INSERT or UPDATE script. It holds a
 * destination combo, a statement-kind combo, the file and table name edits, and a field grid whose
 * I, U and W check cells are mirrored into m_fields. options() collects that state. exportClick
 * checks it, then reruns the result's SQL in the result's transaction on a BackgroundRunner job,
 * which writes to a file or builds up text while posting progress to a window-modal progress
 * dialog. The completion handler tears that dialog down, and finished() delivers the text to the
 * clipboard or a script executor.
 */
#include "tables/TfrmExportData.h"

#include "core/BackgroundRunner.h"
#include "core/GridDataset.h"
#include "core/Language.h"
#include "fb/Attachment.h"
#include "fb/Error.h"
#include "shell/WindowHost.h"
#include "widgets/Ask.h"
#include "widgets/TranslateForm.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::tables {

namespace {

// The language section for every translated text here, and also the dialog's object name.
const QString Section = QStringLiteral("frmExportData");
// Grid column numbers. The three check columns come first, so a test of "column > ColWhere" picks
// out the read-only name and type cells.
enum Column { ColInsert, ColUpdate, ColWhere, ColName, ColType };
// Follows the order of the items added to spExportinto.
enum Into { IntoFile, IntoClipboard, IntoExecutor };

// Looks up the translated text for key in this dialog's section, falling back to the Portuguese
// text passed in.
QString text(const char* key, const QString& portuguese) {
    return core::lang().text(Section, QString::fromLatin1(key), portuguese);
}

// A check cell the user can tick but not type into, since ItemIsEditable is left out.
QTableWidgetItem* checkItem(bool checked) {
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Without ItemIsEditable the cell shows its value and can be selected, but it cannot be edited.
QTableWidgetItem* readOnlyItem(const QString& value) {
    auto* item = new QTableWidgetItem(value);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

// m_fields comes from exportFieldList over the column descriptors, and the grid rows are built
// from it. The runner is parented to the dialog.
TfrmExportData::TfrmExportData(const std::vector<sqltools::TCampos>& columns, core::GridDataset* result,
                               QWidget* parent)
    : QDialog(parent), m_fields(exportFieldList(columns)), m_result(result),
      m_runner(new core::BackgroundRunner(this)) {
    setObjectName(Section);
    setWindowTitle(QStringLiteral("Exportar Dados para Script"));
    buildUi();
    // Has to follow buildUi, because it fills grdCampos, which buildUi creates.
    fillFieldList();
    // setText does not emit textEdited, so a table name taken from the first column keeps its case
    // instead of being upper-cased.
    if (!columns.empty())
        edtTableName->setText(columns.front().tableName);
    // Runs after buildUi so that every named widget already exists to be translated.
    widgets::TranslateForm(this, core::lang().LanguageFile);
    // Both change handlers were connected after addItems had set the first index, so they are
    // called once here to match the file controls and column visibility to that starting choice.
    exportIntoChange();
    exportAsChange();
}

TfrmExportData::~TfrmExportData() {
    // Stops the background job before the members it captured through this are destroyed.
    m_runner->stop();
}

void TfrmExportData::buildUi() {
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Exportação de Dados"));
    heading->setObjectName(QStringLiteral("lblTitulo"));
    QFont font = heading->font();
    font.setBold(true);
    // The heading is drawn bold at 1.4 times the default size. For example, a 9 pt font becomes
    // 12.6 pt.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    heading->setFont(font);
    layout->addWidget(heading);

    auto* group = new QGroupBox(QStringLiteral(" Tipo de Exportação "));
    group->setObjectName(QStringLiteral("gbTipoExportacao"));
    auto* grid = new QGridLayout(group);
    const auto label = [](const char* name, const QString& caption) {
        auto* l = new QLabel(caption);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    spExportinto = new QComboBox;
    spExportinto->setObjectName(QStringLiteral("spExportinto"));
    spExportinto->addItems(
        {QStringLiteral("Arquivo"), QStringLiteral("'Clipboard'"), QStringLiteral("Executor de Script")});
    connect(spExportinto, &QComboBox::currentIndexChanged, this, &TfrmExportData::exportIntoChange);
    spExportas = new QComboBox;
    spExportas->setObjectName(QStringLiteral("spExportas"));
    spExportas->addItems(
        {QStringLiteral("Exportar como Script INSERT"), QStringLiteral("Exportar como Script UPDATE")});
    connect(spExportas, &QComboBox::currentIndexChanged, this, &TfrmExportData::exportAsChange);
    edtFileName = new QLineEdit;
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    auto* files = new QFileSystemModel(this);
    // An empty root path makes the model cover the whole file system, so the completer can suggest
    // paths as the user types.
    files->setRootPath(QString());
    edtFileName->setCompleter(new QCompleter(files, this));
    btnFileName = new QToolButton;
    btnFileName->setObjectName(QStringLiteral("btnFileName"));
    btnFileName->setText(QStringLiteral("..."));
    connect(btnFileName, &QToolButton::clicked, this, &TfrmExportData::browseFile);
    edtTableName = new QLineEdit;
    edtTableName->setObjectName(QStringLiteral("edtTableName"));
    // Typed names are upper case; a name handed over keeps its own case.
    connect(edtTableName, &QLineEdit::textEdited, this, [this](const QString& typed) {
        // setText moves the cursor to the end, so the position is saved first and put back
        // afterwards. Typing in the middle of a name then keeps the cursor where it was.
        const int at = edtTableName->cursorPosition();
        edtTableName->setText(typed.toUpper());
        edtTableName->setCursorPosition(at);
    });
    grid->addWidget(label("lblExportinto", QStringLiteral("Exportar em:")), 0, 0);
    grid->addWidget(spExportinto, 0, 1);
    grid->addWidget(label("lblExportas", QStringLiteral("Exportar como:")), 0, 2);
    grid->addWidget(spExportas, 0, 3);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFileName);
    fileRow->addWidget(btnFileName);
    grid->addWidget(label("lblFileName", QStringLiteral("Nome do Arquivo:")), 1, 0);
    grid->addLayout(fileRow, 1, 1, 1, 3);
    grid->addWidget(label("lblTableName", QStringLiteral("Nome da Tabela:")), 2, 0);
    grid->addWidget(edtTableName, 2, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addWidget(group);

    pgcExport = new QTabWidget;
    pgcExport->setObjectName(QStringLiteral("pgcExport"));
    auto* fieldsPage = new QWidget;
    fieldsPage->setObjectName(QStringLiteral("tsCampos"));
    auto* fieldsLayout = new QVBoxLayout(fieldsPage);
    // Five columns, in the order of the Column enum.
    grdCampos = new QTableWidget(0, 5);
    grdCampos->setObjectName(QStringLiteral("grdCampos"));
    grdCampos->setHorizontalHeaderLabels({QStringLiteral("I"), QStringLiteral("U"), QStringLiteral("W"),
                                          QStringLiteral("Nome do Campo"), QStringLiteral("Tipo do Campo")});
    grdCampos->setProperty("qmColumnNames",
                           QStringList{"grdCampos_INSERT", "grdCampos_UPDATE", "grdCampos_WHERE",
                                       "grdCampos_FIELD_NAME", "grdCampos_FIELD_TYPE"});
    grdCampos->verticalHeader()->hide();
    grdCampos->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCampos->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = grdCampos->horizontalHeader();
    // The narrow check columns size to their contents, and the name and type columns share the
    // width that is left.
    for (int c : {ColInsert, ColUpdate, ColWhere})
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ColName, QHeaderView::Stretch);
    header->setSectionResizeMode(ColType, QHeaderView::Stretch);
    connect(grdCampos, &QWidget::customContextMenuRequested, this, &TfrmExportData::gridContextMenu);
    // Copies a check change into m_fields so that options() sees it. For example, unticking row 2
    // in the U column sets m_fields[2].update to false. Changes to name and type cells, or to rows
    // outside m_fields, are ignored.
    connect(grdCampos, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        const int row = item->row();
        if (row < 0 || row >= int(m_fields.size()) || item->column() > ColWhere)
            return;
        const bool on = item->checkState() == Qt::Checked;
        ExportField& f = m_fields[size_t(row)];
        (item->column() == ColInsert ? f.insert : item->column() == ColUpdate ? f.update : f.where) = on;
    });
    fieldsLayout->addWidget(grdCampos);
    pgcExport->addTab(fieldsPage, QStringLiteral("Campos"));
    auto* optionsPage = new QWidget;
    optionsPage->setObjectName(QStringLiteral("tsOpcoes"));
    pgcExport->addTab(optionsPage, QStringLiteral("Opções"));
    layout->addWidget(pgcExport, 1);

    // Both actions act on m_menuColumn, the check column that gridContextMenu recorded when the
    // menu was opened.
    ppMarcar = new QMenu(this);
    ppMarcar->setObjectName(QStringLiteral("ppMarcar"));
    QAction* all = ppMarcar->addAction(QStringLiteral("Marcar Todos"));
    all->setObjectName(QStringLiteral("mnuMarcarTodos"));
    connect(all, &QAction::triggered, this, [this] { setAllChecked(m_menuColumn, true); });
    QAction* none = ppMarcar->addAction(QStringLiteral("Desmarcar Todos"));
    none->setObjectName(QStringLiteral("mnuDesmarcarTodos"));
    connect(none, &QAction::triggered, this, [this] { setAllChecked(m_menuColumn, false); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnExportar = new QPushButton(QStringLiteral("Exportar"));
    btnExportar->setObjectName(QStringLiteral("btnExportar"));
    btnExportar->setDefault(true);
    connect(btnExportar, &QPushButton::clicked, this, &TfrmExportData::exportClick);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"));
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Goes through the reject override, so Cancel also stops a running export.
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmExportData::reject);
    buttons->addWidget(btnExportar);
    buttons->addWidget(btnCancelar);
    layout->addLayout(buttons);
}

void TfrmExportData::fillFieldList() {
    // Blocks itemChanged while the items are created, so the lambda in buildUi does not write the
    // same values back into m_fields.
    const QSignalBlocker block(grdCampos);
    grdCampos->setRowCount(int(m_fields.size()));
    for (int row = 0; row < int(m_fields.size()); ++row) {
        const ExportField& f = m_fields[size_t(row)];
        grdCampos->setItem(row, ColInsert, checkItem(f.insert));
        grdCampos->setItem(row, ColUpdate, checkItem(f.update));
        grdCampos->setItem(row, ColWhere, checkItem(f.where));
        grdCampos->setItem(row, ColName, readOnlyItem(f.name));
        grdCampos->setItem(row, ColType, readOnlyItem(f.displayType()));
    }
}

void TfrmExportData::setAllChecked(int column, bool checked) {
    // setCheckState emits itemChanged for each row, so m_fields follows every cell changed here.
    for (int row = 0; row < grdCampos->rowCount(); ++row)
        grdCampos->item(row, column)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Opens the menu only over the I, U and W columns. It remembers which column was clicked so that
// the menu actions apply to it.
void TfrmExportData::gridContextMenu(const QPoint& at) {
    const QModelIndex index = grdCampos->indexAt(at);
    if (!index.isValid() || index.column() > ColWhere)
        return;
    m_menuColumn = index.column();
    // customContextMenuRequested reports a position in viewport coordinates, so the mapping to
    // global coordinates starts from the viewport.
    ppMarcar->popup(grdCampos->viewport()->mapToGlobal(at));
}

void TfrmExportData::exportIntoChange() {
    // The file name and browse button are enabled only when the destination is a file.
    const bool file = spExportinto->currentIndex() == IntoFile;
    edtFileName->setEnabled(file);
    btnFileName->setEnabled(file);
}

void TfrmExportData::exportAsChange() {
    const bool insert = spExportas->currentIndex() == 0;
    grdCampos->setColumnHidden(ColInsert, !insert);
    grdCampos->setColumnHidden(ColUpdate, insert);
    grdCampos->setColumnHidden(ColWhere, insert);
}

void TfrmExportData::browseFile() {
    const QString name = widgets::Ask::saveFile(
        this, text("SaveCaption", QStringLiteral("Salvar Script")),
        QStringLiteral(
            "Arquivos SQL (*.sql)|*.sql|Arquivos do Tipo Texto (*.txt)|*.txt|Todos os Arquivos (*.*)|*.*"),
        {}, QStringLiteral("*.sql"));
    // An empty name means the file dialog was cancelled, and the current file name is then kept.
    if (!name.isEmpty())
        edtFileName->setText(name);
}

ExportOptions TfrmExportData::options() const {
    ExportOptions o;
    o.kind = spExportas->currentIndex() == 0 ? ExportKind::Insert : ExportKind::Update;
    o.table = edtTableName->text();
    // A copy of the fields vector, so later ticks in the grid do not affect options already handed
    // to a job.
    o.fields = m_fields;
    return o;
}

bool TfrmExportData::isExporting() const {
    return m_runner->isRunning();
}

// Maps each validation result to its warning. ExportProblem::None returns without showing
// anything.
void TfrmExportData::showProblem(ExportProblem problem) {
    QString message;
    switch (problem) {
    case ExportProblem::NoTable:
        message = text("MsgNoTable", QStringLiteral("Informe o nome da tabela."));
        break;
    case ExportProblem::NoInsertFields:
        message = text("MsgNoInsert", QStringLiteral("Marque ao menos um campo na coluna \"I\"."));
        break;
    case ExportProblem::NoSetFields:
        message = text("MsgNoSet", QStringLiteral("Marque ao menos um campo na coluna \"U\"."));
        break;
    case ExportProblem::NoWhereFields:
        message = text("MsgNoWhere", QStringLiteral("Marque ao menos um campo na coluna \"W\": sem condição, "
                                                    "cada UPDATE alteraria todas as linhas."));
        break;
    case ExportProblem::None:
        return;
    }
    widgets::Ask::message(this, message, windowTitle(), widgets::Ask::Icon::Warning);
}

void TfrmExportData::exportClick() {
    // Prevents a second job from starting while one is still running.
    if (isExporting())
        return;
    const ExportOptions o = options();
    if (const ExportProblem problem = exportProblem(o); problem != ExportProblem::None) {
        showProblem(problem);
        return;
    }
    const int into = spExportinto->currentIndex();
    // Leading and trailing blanks are removed. A blank name is refused only when the destination
    // is a file.
    const QString fileName = edtFileName->text().trimmed();
    if (into == IntoFile && fileName.isEmpty()) {
        widgets::Ask::message(this, text("MsgNoFile", QStringLiteral("Informe o nome do arquivo.")),
                              windowTitle(), widgets::Ask::Icon::Warning);
        return;
    }
    // The export runs the query again instead of reading the grid, so it needs the result's
    // transaction and SQL.
    if (!m_result || !m_result->transaction() || m_result->sql().isEmpty()) {
        widgets::Ask::error(
            this, text("MsgNoResult", QStringLiteral("Não há resultado de consulta para exportar.")));
        return;
    }
    fb::Transaction* transaction = m_result->transaction();
    const QString sql = m_result->sql();
    // The SQL, parameters and options are copied into locals so that the job captures its own
    // values.
    const std::vector<fb::Value> params = m_result->params();
    // The count is known when the grid has read every row; otherwise the dialog counts as it goes.
    const int total = m_result->allRowsLoaded() ? m_result->loadedRows() : 0;

    progress = new QProgressDialog(this);
    progress->setObjectName(QStringLiteral("frmProgresso"));
    progress->setWindowTitle(text("ProgressCaption", QStringLiteral("Exportação Quillmarsh - Aguarde")));
    progress->setLabelText(text("ProgressText", QStringLiteral("Exportando Dados")));
    progress->setCancelButtonText(text("ProgressCancel", QStringLiteral("Cancelar")));
    progress->setRange(0, total);
    progress->setValue(0);
    // The dialog appears at once. Because auto-close and auto-reset are off, only the completion
    // handler or reject removes it.
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setWindowModality(Qt::WindowModal);
    // Pressing Cancel in the progress dialog asks the runner to cancel the job.
    connect(progress, &QProgressDialog::canceled, m_runner, &core::BackgroundRunner::cancel);
    // Re-enabled by the completion handler, which also prevents a second start meanwhile.
    btnExportar->setEnabled(false);

    struct Outcome {
        qint64 rows = 0;
        std::string text;
    };
    // Shared between the job lambda, which fills it, and the completion lambda, which reads it.
    // The shared pointer keeps it alive until both are done.
    auto outcome = std::make_shared<Outcome>();
    const bool toFile = into == IntoFile;
    // Looked up before the job starts, so the job only fills in the row count.
    const QString rowsText = text("ProgressRows", QStringLiteral("Exportando Dados: %1 linhas"));
    m_runner->start(
        [transaction, sql, params, o, toFile, fileName, outcome, rowsText, this](core::JobContext& job) {
            // A cancel also asks the transaction's attachment to cancel its current operation, so
            // a long fetch can be interrupted.
            job.setCancelHandler([attachment = transaction->attachment()] { attachment.cancelOperation(); });
            QElapsedTimer shown;
            shown.start();
            // Returns false once the job is cancelled, which lets the export stop. Updates are
            // posted at most once every 100 ms to avoid flooding the dialog with one message per
            // row.
            const ExportProgress report = [&](qint64 rows) {
                if (job.cancelled())
                    return false;
                if (shown.elapsed() >= 100) {
                    shown.restart();
                    job.post([this, rows, rowsText] {
                        // The progress dialog may already be gone, removed by reject or by the
                        // completion handler.
                        if (!progress)
                            return;
                        // With a known maximum, the bar moves and is clamped to that maximum. With
                        // a maximum of 0, only the label shows the count.
                        if (progress->maximum() > 0)
                            progress->setValue(int(std::min<qint64>(rows, progress->maximum())));
                        progress->setLabelText(rowsText.arg(rows));
                    });
                }
                return true;
            };
            // A file export writes as it goes. The other destinations collect every piece into
            // outcome->text, which stays empty for files.
            if (toFile) {
                outcome->rows = exportToFile(*transaction, sql, params, o, fileName, report);
            } else {
                outcome->rows = exportRows(
                    *transaction, sql, params, o, [&](const std::string& piece) { outcome->text += piece; },
                    report);
            }
        },
        [this, outcome, toFile](const core::JobResult& result) {
            // Removes the progress dialog before any message is shown, and clears the pointer so
            // that queued progress posts do nothing.
            if (progress) {
                progress->hide();
                progress->deleteLater();
                progress = nullptr;
            }
            btnExportar->setEnabled(true);
            // A cancelled export ends quietly, and the dialog stays open.
            if (result.cancelled)
                return;
            if (!result.ok) {
                widgets::Ask::error(this, result.error);
                return;
            }
            // The collected script is decoded as UTF-8 before it is delivered.
            finished(outcome->rows, QString::fromUtf8(outcome->text.data(), qsizetype(outcome->text.size())),
                     toFile);
        });
}

// Reports the row count, for example "120 foram exportados com sucesso!". It then sends the script
// to the clipboard or a new ScriptExecutor window and closes the dialog with accept.
void TfrmExportData::finished(qint64 rows, const QString& script, bool toFile) {
    widgets::Ask::message(this,
                          QString::number(rows) + u' ' +
                              text("MsgSuccess", QStringLiteral("foram exportados com sucesso!")),
                          windowTitle());
    if (!toFile) {
        if (spExportinto->currentIndex() == IntoClipboard) {
            QApplication::clipboard()->setText(script);
        } else if (shell::WindowHost* host = shell::WindowHost::instance()) {
            shell::OpenRequest request;
            request.text = script;
            host->open(QStringLiteral("ScriptExecutor"), request);
        }
    }
    accept();
}

void TfrmExportData::reject() {
    // Closing while the export runs stops it first; nothing is delivered.
    m_runner->stop();
    if (progress) {
        progress->hide();
        progress->deleteLater();
        progress = nullptr;
    }
    QDialog::reject();
}

} // namespace qm::tables
