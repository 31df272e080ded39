/*
 * The base of the work-list windows builds a save button, a tab control holding the grid page and
 * two read-only DDL pages, and drives a WorkListModel through navigator actions and a grid
 * delegate. A subclass constructor calls addPage and the column setters, then calls finishUi last.
 * The column setters reach the delegate through delegateOf, which relies on buildGridPage having
 * installed a WorkListDelegate. Server work runs through guarded, which commits or rolls back the
 * lazily created transaction after each call. Saving posts any open edit, lets the subclass
 * refuse, runs its script through RunDDL, then calls afterSave and tells the explorer the category
 * changed.
 */
#include "objects/TfrmWorkList.h"

#include "core/Identifiers.h"
#include "core/Language.h"
#include "ddl/TfrmExecuteScript.h"
#include "fb/Error.h"
#include "objects/ObjectUsage.h"
#include "objects/WorkListModel.h"
#include "shell/WindowHost.h"
#include "sqltools/ScriptExecutor.h"
#include "widgets/Ask.h"
#include "widgets/BusyCursor.h"
#include "widgets/SqlTextEdit.h"
#include "widgets/TranslateForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

namespace qm::objects {

namespace {

// The editors of the grid columns that are not plain texts or numbers.
class WorkListDelegate : public QStyledItemDelegate {
public:
    // Choice is a combo box of the column's items, Memo a multi-line text, and IntegerText a line
    // edit limited by a pattern.
    enum class Editor { Choice, Memo, IntegerText };
    struct Column {
        Editor editor = Editor::Choice;
        QStringList items;
    };

    using QStyledItemDelegate::QStyledItemDelegate;
    // Maps a model column to its editor; a column missing here gets the default editor. The
    // setters fill it, and setting the same column again replaces the entry.
    std::map<int, Column> columns;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const auto it = columns.find(index.column());
        if (it == columns.end())
            return QStyledItemDelegate::createEditor(parent, option, index);
        switch (it->second.editor) {
        case Editor::Choice: {
            auto* box = new QComboBox(parent);
            box->addItems(it->second.items);
            return box;
        }
        case Editor::Memo:
            return new QPlainTextEdit(parent);
        case Editor::IntegerText: {
            auto* edit = new QLineEdit(parent);
            // The pattern allows an optional sign and at most 19 digits, so "-123" passes and
            // "12a" is refused; an empty text also matches, so a cell can be cleared.
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[+-]?\\d{0,19}")), edit));
            return edit;
        }
        }
        return nullptr;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString value = index.data(Qt::EditRole).toString();
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // A value the list does not offer (a type of another server version) stays choosable.
            if (!value.isEmpty() && box->findText(value) < 0)
                box->addItem(value);
            // This runs after the possible addItem, so a non-empty value is always found. An empty
            // value is never added, and findText then gives -1, which leaves the box with no
            // selection.
            box->setCurrentIndex(box->findText(value));
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
            memo->setPlainText(value);
        } else {
            QStyledItemDelegate::setEditorData(editor, index);
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // The value is written only when it differs, so opening and closing an editor without
            // a change leaves the model untouched.
            if (box->currentText() != index.data(Qt::EditRole).toString())
                model->setData(index, box->currentText());
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
            if (memo->toPlainText() != index.data(Qt::EditRole).toString())
                model->setData(index, memo->toPlainText());
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            if (line->text() != index.data(Qt::EditRole).toString())
                model->setData(index, line->text());
        } else {
            QStyledItemDelegate::setModelData(editor, model, index);
        }
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        // A multi-line text opens taller than its row.
        if (qobject_cast<QPlainTextEdit*>(editor)) {
            QRect r = option.rect;
            // The editor is four rows tall but never under 96 pixels: a 20-pixel row gives 96 and
            // a 30-pixel row gives 120.
            r.setHeight(std::max(r.height() * 4, 96));
            editor->setGeometry(r);
            return;
        }
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    }
};

// The static_cast holds only after buildGridPage has set a WorkListDelegate on the view; on any
// other view the result is invalid.
WorkListDelegate* delegateOf(QTableView* view) {
    return static_cast<WorkListDelegate*>(view->itemDelegate());
}

} // namespace

TfrmWorkList::TfrmWorkList(const core::TItemKind& selected, WorkListModel* model, Names names,
                           QWidget* parent)
    : QWidget(parent), m_record(selected), m_model(model), m_names(std::move(names)) {
    setObjectName(m_names.form);
    setWindowTitle(m_names.caption);
    // The model becomes a child of the window, so it is deleted with it.
    m_model->setParent(this);
    buildUi();
}

TfrmWorkList::~TfrmWorkList() {
    // A still-active transaction is rolled back; an error from the rollback is swallowed, so the
    // destructor never throws.
    if (m_transaction && m_transaction->isActive()) {
        try {
            m_transaction->rollback();
        } catch (const fb::Error&) {
        }
    }
}

void TfrmWorkList::buildUi() {
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar;
    bar->setObjectName(m_names.form + QStringLiteral("_bar"));
    SpTBXItem1 = new QToolButton;
    SpTBXItem1->setObjectName(QStringLiteral("SpTBXItem1"));
    SpTBXItem1->setText(m_names.saveHint);
    SpTBXItem1->setToolTip(m_names.saveHint);
    SpTBXItem1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    SpTBXItem1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button stays disabled until updateCommands sees pending work in the model.
    SpTBXItem1->setEnabled(false);
    connect(SpTBXItem1, &QToolButton::clicked, this, [this] { save(); });
    bar->addWidget(SpTBXItem1);
    layout->addWidget(bar);

    tabs = new QTabWidget;
    tabs->setObjectName(m_names.tabs);
    tabs->addTab(buildGridPage(), m_names.gridTab);
    layout->addWidget(tabs);
    connect(tabs, &QTabWidget::currentChanged, this, &TfrmWorkList::showDdlPage);
    connect(m_model, &WorkListModel::stateChanged, this, &TfrmWorkList::updateCommands);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &TfrmWorkList::updateCommands);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TfrmWorkList::updateCommands);
    // Editing data rebuilds a DDL page only while it is the visible tab; the grid page needs no
    // refresh.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] {
        if (tabs->currentWidget() == m_ddlPage || tabs->currentWidget() == m_allPage)
            showDdlPage();
    });
}

QWidget* TfrmWorkList::buildGridPage() {
    auto* page = new QWidget;
    page->setObjectName(m_names.tabs + QStringLiteral("_grid"));
    auto* layout = new QVBoxLayout(page);
    navigator = new QToolBar;
    navigator->setObjectName(QStringLiteral("cxGrid1_navigator"));
    navigator->setIconSize(QSize(16, 16));
    // Each action gets an object name, so updateCommands can find it later with findChild.
    const auto add = [this](const char* name, QStyle::StandardPixmap icon, const QString& hint,
                            const std::function<void()>& run) {
        QAction* a = navigator->addAction(style()->standardIcon(icon), hint);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, run);
    };
    add("navFirst", QStyle::SP_MediaSkipBackward, QStringLiteral("Primeiro"), [this] { moveTo(0); });
    // Prior stops at row 0. With no current row (-1) and five rows, Prior gives max(0, -2) = 0,
    // and Next gives min(4, 0) = 0.
    add("navPrior", QStyle::SP_MediaSeekBackward, QStringLiteral("Anterior"),
        [this] { moveTo(std::max(0, currentRow() - 1)); });
    add("navNext", QStyle::SP_MediaSeekForward, QStringLiteral("Próximo"),
        [this] { moveTo(std::min(m_model->rowCount() - 1, currentRow() + 1)); });
    add("navLast", QStyle::SP_MediaSkipForward, QStringLiteral("Último"),
        [this] { moveTo(m_model->rowCount() - 1); });
    navigator->addSeparator();
    add("navInsert", QStyle::SP_FileDialogNewFolder, QStringLiteral("Inserir"), [this] { insertRow(); });
    add("navDelete", QStyle::SP_TrashIcon, QStringLiteral("Apagar"), [this] { deleteRow(currentRow()); });
    // The model's row enters edit state first, then the cell editor opens on the current cell.
    add("navEdit", QStyle::SP_FileDialogDetailedView, QStringLiteral("Editar"), [this] {
        m_model->edit(currentRow());
        cxGrid1->edit(cxGrid1->currentIndex());
    });
    add("navPost", QStyle::SP_DialogApplyButton, QStringLiteral("Gravar"), [this] {
        // The open editor's text goes into the model before post, or the last typed value would be
        // lost.
        commitEditor();
        m_model->post();
    });
    add("navCancel", QStyle::SP_DialogCancelButton, QStringLiteral("Cancelar"),
        [this] { m_model->cancel(); });
    layout->addWidget(navigator);

    cxGrid1 = new QTableView;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(m_model);
    cxGrid1->setItemDelegate(new WorkListDelegate(cxGrid1));
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    cxGrid1->verticalHeader()->setDefaultSectionSize(cxGrid1->fontMetrics().height() + 10);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    // Names the columns cxGrid1_0, cxGrid1_1 and so on, one per model column, and stores them on
    // the view under "qmColumnNames".
    QStringList keys;
    for (int c = 0; c < m_model->columnCount(); ++c)
        keys << QStringLiteral("cxGrid1_%1").arg(c);
    cxGrid1->setProperty("qmColumnNames", keys);
    layout->addWidget(cxGrid1);

    // The label is a child of the viewport, so it overlays the grid. It ignores the mouse, so
    // clicks still reach the cells, and the event filter keeps it sized to the viewport.
    m_emptyText = new QLabel(m_names.emptyText, cxGrid1->viewport());
    m_emptyText->setObjectName(QStringLiteral("cxGrid1_empty"));
    m_emptyText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_emptyText->setContentsMargins(0, 12, 0, 0);
    m_emptyText->setAttribute(Qt::WA_TransparentForMouseEvents);
    cxGrid1->viewport()->installEventFilter(this);

    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                // Leaving a row posts it, as a data-aware grid does.
                if (m_model->activeRow() >= 0 && m_model->activeRow() != now.row())
                    m_model->post();
                // Button states are refreshed before the subclass hook sees the new row, which is
                // -1 when the grid has no current index.
                updateCommands();
                currentRowChanged(now.row());
            });
    return page;
}

void TfrmWorkList::addPage(QWidget* page, const QString& caption) {
    tabs->addTab(page, caption);
}

void TfrmWorkList::finishUi() {
    // The lambda builds one read-only SQL page, appends it as a tab and stores the editor through
    // the reference parameter.
    const auto ddlPage = [this](const QString& editName, const QString& caption,
                                widgets::SqlTextEdit*& edit) {
        auto* page = new QWidget;
        page->setObjectName(editName + QStringLiteral("_page"));
        edit = new widgets::SqlTextEdit;
        edit->setObjectName(editName);
        edit->setReadOnly(true);
        (new QVBoxLayout(page))->addWidget(edit);
        tabs->addTab(page, caption);
        return page;
    };
    m_ddlPage = ddlPage(m_names.ddlEdit, m_names.ddlTab, ddlEdit);
    m_allPage = ddlPage(m_names.allEdit, m_names.allTab, allEdit);
    // The names the SQL texts draw as table names: relations, procedures, user triggers and generators.
    if (m_record.Database)
        guarded([this] {
            // This reads only when the record has a database. Otherwise, or when the read fails,
            // m_objectNames stays empty and both editors get an empty list.
            m_record.Database->connect();
            m_objectNames = sqltools::readObjectNames(m_record.Database->attachment());
        });
    for (widgets::SqlTextEdit* edit : {ddlEdit, allEdit})
        edit->setObjectNames(m_objectNames);
    // Translation runs after every page exists, so all tab captions and controls are covered.
    widgets::TranslateForm(this, core::lang().LanguageFile);
    tabs->setCurrentIndex(0);
    // The buttons are set once, to match the initial model state.
    updateCommands();
}

void TfrmWorkList::setChoiceColumn(int column, const QStringList& items) {
    // The map entry is replaced, so the last setter called for a column wins.
    delegateOf(cxGrid1)->columns[column] = {WorkListDelegate::Editor::Choice, items};
}

void TfrmWorkList::setMemoColumn(int column) {
    delegateOf(cxGrid1)->columns[column] = {WorkListDelegate::Editor::Memo, {}};
}

void TfrmWorkList::setIntegerTextColumn(int column) {
    delegateOf(cxGrid1)->columns[column] = {WorkListDelegate::Editor::IntegerText, {}};
}

void TfrmWorkList::setColumnWidths(const std::vector<std::pair<int, int>>& widths) {
    QHeaderView* header = cxGrid1->horizontalHeader();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        // The caption's own width, with room for the bold type of the current column.
        const int caption = header->sectionSizeHint(column) + 12;
        int width = caption;
        // If a column is listed twice, the last entry wins rather than the larger one: (1,100)
        // then (1,80) gives 80.
        for (const auto& [c, w] : widths)
            if (c == column)
                width = std::max(w, caption);
        cxGrid1->setColumnWidth(column, width);
    }
}

int TfrmWorkList::currentRow() const {
    const QModelIndex i = cxGrid1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TfrmWorkList::setCurrentRow(int row) {
    moveTo(row);
}

// Rows outside the model are ignored, including the -1 that an empty model produces. The current
// column is kept, or column 0 when there is none.
void TfrmWorkList::moveTo(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    const int column = std::max(0, cxGrid1->currentIndex().column());
    cxGrid1->setCurrentIndex(m_model->index(row, column));
}

void TfrmWorkList::updateCommands() {
    const int rows = m_model->rowCount();
    const int row = currentRow();
    const bool changing = m_model->state() != WorkListModel::State::Browse;
    const auto enable = [this](const char* name, bool on) {
        if (QAction* a = navigator->findChild<QAction*>(QString::fromLatin1(name)))
            a->setEnabled(on);
    };
    // With three rows at row 0, First and Prior are off and Next and Last are on. At row -1 the
    // same holds, since -1 < 2.
    enable("navFirst", rows > 0 && row > 0);
    enable("navPrior", rows > 0 && row > 0);
    enable("navNext", rows > 0 && row < rows - 1);
    enable("navLast", rows > 0 && row < rows - 1);
    enable("navDelete", row >= 0);
    // Edit is offered only while browsing; Post and Cancel only while a row is being changed.
    enable("navEdit", row >= 0 && !changing);
    enable("navPost", changing);
    enable("navCancel", changing);
    SpTBXItem1->setEnabled(m_model->hasPendingWork());
    m_emptyText->setVisible(rows == 0);
    // The label is resized here as well as on viewport resizes, so it covers the grid once rows
    // run out.
    m_emptyText->setGeometry(cxGrid1->viewport()->rect());
}

void TfrmWorkList::showDdlPage() {
    if (tabs->currentWidget() == m_ddlPage) {
        // With no current row the page shows row 0, and an empty model gives an empty text.
        const int row = currentRow() >= 0 ? currentRow() : (m_model->rowCount() > 0 ? 0 : -1);
        ddlEdit->setReadOnly(false);
        ddlEdit->setText(row >= 0 ? m_model->rowDdl(row) : QString());
        ddlEdit->setReadOnly(true);
    } else if (tabs->currentWidget() == m_allPage) {
        allEdit->setReadOnly(false);
        // The model builds the full script with the current date and time passed in.
        allEdit->setText(m_model->allDdl(QDateTime::currentDateTime()));
        allEdit->setReadOnly(true);
    }
}

// The default hook does nothing; subclasses override it.
void TfrmWorkList::currentRowChanged(int) {}

// The transaction is created on first use, after connecting the database, and m_record.Database is
// dereferenced without a check.
fb::Transaction& TfrmWorkList::transaction() {
    if (!m_transaction) {
        m_record.Database->connect();
        m_transaction = std::make_unique<fb::Transaction>(m_record.Database->attachment());
    }
    return *m_transaction;
}

// The busy cursor lasts for the whole call. Only fb::Error is caught, and other exceptions pass
// through without a commit or rollback.
bool TfrmWorkList::guarded(const std::function<void()>& work) {
    widgets::BusyCursor busy;
    try {
        work();
        // Reads end their transaction: nothing of the window holds the objects it shows.
        if (m_transaction && m_transaction->isActive())
            m_transaction->commit();
        return true;
    } catch (const fb::Error& e) {
        // A failure of the rollback itself is swallowed, so the user sees the first error rather
        // than the second.
        try {
            if (m_transaction && m_transaction->isActive())
                m_transaction->rollback();
        } catch (const fb::Error&) {
        }
        widgets::Ask::error(this, e.message());
        return false;
    }
}

bool TfrmWorkList::runDdl(const QString& text, const QString& caption) {
    // A blank script runs nothing and counts as not saved, so save skips afterSave and the
    // category notice.
    if (text.trimmed().isEmpty())
        return false;
    return ddl::RunDDL(m_record.connection(), text, caption, true);
}

void TfrmWorkList::categoryChanged() {
    shell::WindowHost::notifyCategoryChanged(m_names.kind, m_record.databaseId());
}

bool TfrmWorkList::confirmDrops(const QString& subject, int dependedOnType, const QStringList& names) {
    QStringList warnings;
    // A failed read of users stops the drop, and the error has already been shown by guarded.
    if (!guarded([&] {
            for (const QString& name : names) {
                const QStringList users = objectUsers(transaction(), name, dependedOnType);
                if (!users.isEmpty())
                    warnings << renameWarning(subject, name, users);
            }
        }))
        return false;
    // When no name has users, no question is asked. Otherwise one question lists every warning,
    // separated by blank lines.
    if (warnings.isEmpty())
        return true;
    return widgets::Ask::question(this, warnings.join(QStringLiteral("\n\n")),
                                  QStringLiteral("Objeto em uso"), widgets::Ask::Icon::Warning);
}

void TfrmWorkList::commitEditor() {
    // Only an editor open on the current cell is handled. commitData writes its value into the
    // model, and closeEditor then removes it.
    if (QWidget* editor = cxGrid1->indexWidget(cxGrid1->currentIndex())) {
        emit cxGrid1->itemDelegate()->commitData(editor);
        emit cxGrid1->itemDelegate()->closeEditor(editor);
    }
}

bool TfrmWorkList::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the grid's viewport move the label; the event always goes on to the base
    // filter.
    if (watched == cxGrid1->viewport() && event->type() == QEvent::Resize)
        m_emptyText->setGeometry(cxGrid1->viewport()->rect());
    return QWidget::eventFilter(watched, event);
}

bool TfrmWorkList::save() {
    commitEditor();
    // The open edit and the active row are written into the model before prepareSave and
    // saveScript read it.
    m_model->post();
    // A refusal returns before updateCommands, and the buttons stay as they were.
    if (!prepareSave())
        return false;
    const bool saved = runDdl(saveScript(), m_names.saveCaption);
    if (saved) {
        // afterSave runs inside guarded, so a server error is shown. The category is announced
        // even if afterSave fails, because the DDL already committed.
        guarded([this] { afterSave(); });
        categoryChanged();
    }
    updateCommands();
    return saved;
}

bool TfrmWorkList::deleteRow(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return false;
    // A row never saved has no database object, so it is removed locally without any DDL.
    if (m_model->isNewRow(row)) {
        m_model->removeRowAt(row);
        return true;
    }
    // An edit in progress on the row is cancelled before the drop, so no post of it follows.
    if (m_model->activeRow() == row)
        m_model->cancel();
    // The object goes under the name it has in the database, whatever the row shows now.
    if (!runDdl(m_names.dropKeywords + core::quoteIdentifier(m_model->storedName(row)),
                m_names.dropCaption + m_model->rowName(row)))
        return false;
    // The row leaves the model only after the drop succeeded; a failed drop keeps it.
    m_model->removeRowAt(row);
    categoryChanged();
    return true;
}

void TfrmWorkList::closeEvent(QCloseEvent* event) {
    // Answering yes saves, and a failed save keeps the window open. Answering no asks again, and
    // declining that second question also keeps it open.
    if (m_model->hasPendingWork()) {
        // Save, throw away, or stay with the window open.
        if (widgets::Ask::question(
                this, QStringLiteral("Esta janela tem alterações não gravadas. Deseja gravá-las?"),
                QStringLiteral("Gravar alterações?"))) {
            if (!save()) {
                event->ignore();
                return;
            }
        } else if (!widgets::Ask::question(
                       this, QStringLiteral("Deseja descartar as alterações e fechar a janela?"),
                       QStringLiteral("Descartar alterações?"))) {
            event->ignore();
            return;
        }
    }
    QWidget::closeEvent(event);
}

} // namespace qm::objects
