/*
 * Edits one database trigger in a form, shows its creation script on a second tab, and saves it
 * through the DDL dialog. The opener constructs the window and then calls PrepareTrigger. In edit
 * mode that loads the stored row into the fields; in create mode it presets a name and body. A
 * single transaction, opened lazily by ensureTransaction, is shared by the table list, the
 * metadata reads and the editor's name completion, and it is rolled back when the window goes.
 * Unsaved changes are found by comparing a text key built from the form with the key stored by
 * markClean after each load or preset.
 */
#include "objects/TfrmTriggersWnd.h"

#include "core/Language.h"
#include "core/ObjectKinds.h"
#include "ddl/TfrmExecuteScript.h"
#include "fb/Error.h"
#include "objects/WindowEdits.h"
#include "shell/WindowHost.h"
#include "widgets/Ask.h"
#include "widgets/BusyCursor.h"
#include "widgets/SqlTextEdit.h"
#include "widgets/TranslateForm.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::objects {

namespace {

const QString Section = QStringLiteral("frmTriggersWnd");
// Name put in both m_objectName and the name field of a window in create mode.
const QString NewTriggerName = QStringLiteral("_BI0");

// Builds one of the table-event check boxes (insert, update, delete); the object name lets
// TranslateForm find it.
QCheckBox* eventBox(const char* name, const QString& text) {
    auto* box = new QCheckBox(text);
    box->setObjectName(QString::fromLatin1(name));
    // A checked event reads in bold.
    QObject::connect(box, &QCheckBox::toggled, box, [box](bool checked) {
        QFont font = box->font();
        font.setBold(checked);
        box->setFont(font);
    });
    return box;
}

QLabel* label(const char* name, const QString& text) {
    auto* l = new QLabel(text);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

// If the item has no object name, the node label from the language file's NODES section stands in
// for it. When the kind is unknown, the connection name is used. For example, with ObjectName
// "TRG_A", connection "Local" and database "c:/db.fdb", the result is "Automatismo: [TRG_A] :
// Local (c:/db.fdb)".
QString TfrmTriggersWnd::createCaption(const core::TItemKind& selected) {
    QString node = selected.ObjectName;
    if (node.isEmpty()) {
        const core::ObjectKind* kind = core::findObjectKind(selected.Kind);
        node = kind ? core::lang().text(QStringLiteral("NODES"), kind->nodesKey, kind->text)
                    : selected.ConnectionName;
    }
    return QStringLiteral("Automatismo: [") + node + QStringLiteral("] : ") + selected.ConnectionName +
           QStringLiteral(" (") + selected.DatabaseName + u')';
}

// Fields are built and translated before showKindFields, which reads cbKind and m_mode. Create
// mode replaces the translated title with the caption of the selected item.
TfrmTriggersWnd::TfrmTriggersWnd(const core::TItemKind& selected, Mode mode, QWidget* parent)
    : QWidget(parent), m_selected(selected), m_mode(mode) {
    setObjectName(Section);
    setWindowTitle(QStringLiteral("Automatismo - "));
    buildUi();
    widgets::TranslateForm(this, core::lang().LanguageFile);
    showKindFields();
    if (m_mode == Mode::Create)
        setWindowTitle(createCaption(selected));
}

// A transaction that is still active is rolled back, and server errors are dropped so that none
// escape the destructor.
TfrmTriggersWnd::~TfrmTriggersWnd() {
    if (m_transaction && m_transaction->isActive()) {
        try {
            m_transaction->rollback();
        } catch (const fb::Error&) {
        }
    }
}

void TfrmTriggersWnd::buildUi() {
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("tbAutomatismo"));
    SpTBXItem1 = new QToolButton;
    SpTBXItem1->setObjectName(QStringLiteral("SpTBXItem1"));
    SpTBXItem1->setToolTip(QStringLiteral("Compilar Automatismo"));
    SpTBXItem1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    connect(SpTBXItem1, &QToolButton::clicked, this, [this] { SaveTrigger(); });
    bar->addWidget(SpTBXItem1);
    layout->addWidget(bar);

    SpTBXTabControl1 = new QTabWidget;
    SpTBXTabControl1->setObjectName(QStringLiteral("SpTBXTabControl1"));
    auto* formPage = new QWidget;
    formPage->setObjectName(QStringLiteral("tsAutomatismo"));
    auto* formLayout = new QVBoxLayout(formPage);
    auto* fields = new QGridLayout;
    edtNomeTri = new QLineEdit;
    edtNomeTri->setObjectName(QStringLiteral("edtNomeTri"));
    // textEdited fires only for user typing, not for setText, so the upper-casing never retriggers
    // itself. The cursor is restored because setText moves it to the end.
    connect(edtNomeTri, &QLineEdit::textEdited, edtNomeTri, [this](const QString& text) {
        const int at = edtNomeTri->cursorPosition();
        edtNomeTri->setText(text.toUpper());
        edtNomeTri->setCursorPosition(at);
    });
    cbKind = new QComboBox;
    cbKind->setObjectName(QStringLiteral("cbKind"));
    cbKind->addItems({QStringLiteral("Tabela"), QStringLiteral("Banco de dados"), QStringLiteral("DDL")});
    // Switching the kind in create mode swaps which event fields are visible.
    connect(cbKind, &QComboBox::currentIndexChanged, this, [this] { showKindFields(); });
    cbTables = new QComboBox;
    cbTables->setObjectName(QStringLiteral("cbTables"));
    cbTables->setMinimumWidth(220);
    edtPosition = new QSpinBox;
    edtPosition->setObjectName(QStringLiteral("edtPosition"));
    // The spin box allows 0 to 32767, and form() reads its text as the trigger position.
    edtPosition->setRange(0, 32767);
    chkAtivo = new QCheckBox(QStringLiteral("Está Ativo"));
    chkAtivo->setObjectName(QStringLiteral("chkAtivo"));
    cbTypeTrig = new QComboBox;
    cbTypeTrig->setObjectName(QStringLiteral("cbTypeTrig"));
    cbTypeTrig->addItems({QStringLiteral("BEFORE"), QStringLiteral("AFTER")});
    // No moment is selected until a trigger is loaded, so a new trigger starts with an empty
    // moment text.
    cbTypeTrig->setCurrentIndex(-1);
    chkInsert = eventBox("chkInsert", QStringLiteral("INSERIR"));
    chkUpdate = eventBox("chkUpdate", QStringLiteral("EDITAR"));
    chkDelete = eventBox("chkDelete", QStringLiteral("DELETAR"));
    fields->addWidget(label("lblEspecie", QStringLiteral("Automatismo de")), 0, 0);
    fields->addWidget(cbKind, 0, 1, Qt::AlignLeft);
    fields->addWidget(label("lblNome", QStringLiteral("Nome")), 1, 0);
    fields->addWidget(edtNomeTri, 1, 1);
    fields->addWidget(label("lblTabela", QStringLiteral("Para Tabela")), 1, 2);
    fields->addWidget(cbTables, 1, 3);
    fields->addWidget(label("lblPosicao", QStringLiteral("Posição")), 2, 0);
    fields->addWidget(edtPosition, 2, 1, Qt::AlignLeft);
    fields->addWidget(label("lblTipo", QStringLiteral("Tipo do Automatismo")), 2, 2);
    fields->addWidget(cbTypeTrig, 2, 3, Qt::AlignLeft);
    auto* events = new QHBoxLayout;
    events->addWidget(chkAtivo);
    events->addSpacing(24);
    events->addWidget(chkInsert);
    events->addWidget(chkUpdate);
    events->addWidget(chkDelete);
    // A new database trigger: the one event it fires on.
    lblEvento = label("lblEvento", QStringLiteral("Evento"));
    events->addWidget(lblEvento);
    cbDbEvent = new QComboBox;
    cbDbEvent->setObjectName(QStringLiteral("cbDbEvent"));
    // The visible text carries an "ON " prefix, and the bare event name is stored as item data;
    // form() reads the data.
    for (const QString& event : databaseTriggerEvents())
        cbDbEvent->addItem(QStringLiteral("ON ") + event, event);
    events->addWidget(cbDbEvent);
    // A new DDL trigger: every statement, or the ones checked in the list.
    chkAnyDdl = new QCheckBox(QStringLiteral("Qualquer instrução DDL"));
    chkAnyDdl->setObjectName(QStringLiteral("chkAnyDdl"));
    // Checking "any DDL statement" disables the event list through showKindFields.
    connect(chkAnyDdl, &QCheckBox::toggled, this, [this] { showKindFields(); });
    events->addWidget(chkAnyDdl);
    // Database and DDL triggers show their events here; the server keeps them when the trigger is saved.
    lblEventos = label("lblEventos", QString());
    lblEventos->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblEventos->hide();
    events->addWidget(lblEventos);
    events->addStretch();
    fields->addLayout(events, 3, 0, 1, 4);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    formLayout->addLayout(fields);
    lstDdlEvents = new QListWidget;
    lstDdlEvents->setObjectName(QStringLiteral("lstDdlEvents"));
    lstDdlEvents->setFlow(QListView::LeftToRight);
    lstDdlEvents->setWrapping(true);
    lstDdlEvents->setResizeMode(QListView::Adjust);
    // Cell width is the widest event name plus 40 pixels of room for the check box. The list is
    // fixed at six rows: with a font height of 14, each row is 22 pixels and the list is 22 * 6 +
    // 6 = 138 pixels tall.
    int widest = 0;
    for (const QString& event : ddlTriggerEvents()) {
        auto* item = new QListWidgetItem(event, lstDdlEvents);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        widest = std::max(widest, lstDdlEvents->fontMetrics().horizontalAdvance(event));
    }
    const int rowHeight = lstDdlEvents->fontMetrics().height() + 8;
    lstDdlEvents->setGridSize(QSize(widest + 40, rowHeight));
    lstDdlEvents->setFixedHeight(rowHeight * 6 + 6);
    formLayout->addWidget(lstDdlEvents);
    synDDL = new widgets::SqlTextEdit;
    synDDL->setObjectName(QStringLiteral("synDDL"));
    formLayout->addWidget(synDDL, 1);
    SpTBXTabControl1->addTab(formPage, QStringLiteral("Automatismo"));

    auto* ddlPage = new QWidget;
    ddlPage->setObjectName(QStringLiteral("tsDDL"));
    SynMemo1 = new widgets::SqlTextEdit;
    SynMemo1->setObjectName(QStringLiteral("SynMemo1"));
    SynMemo1->setReadOnly(true);
    (new QVBoxLayout(ddlPage))->addWidget(SynMemo1);
    SpTBXTabControl1->addTab(ddlPage, QStringLiteral("DDL"));
    layout->addWidget(SpTBXTabControl1);
    // The script tab (index 1) is regenerated each time it is shown, so it follows the last load.
    connect(SpTBXTabControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            GenerateTriggerDDL();
    });
}

// Opens the transaction once and returns true while it exists. It returns false when there is no
// database or when the server fails, and the failure is reported. The transaction is kept only
// after the table list is filled, so a failed attempt leaves it null and the next call tries
// again. The table selection is re-applied by text; a name no longer present leaves nothing
// selected (findText gives -1).
bool TfrmTriggersWnd::ensureTransaction() {
    if (m_transaction)
        return true;
    if (!m_selected.Database)
        return false;
    widgets::BusyCursor busy;
    try {
        m_selected.Database->connect();
        auto transaction = std::make_unique<fb::Transaction>(m_selected.Database->attachment());
        transaction->start();
        const QStringList names = TriggerMetadata(*transaction).objectNames();
        const QString current = cbTables->currentText();
        cbTables->clear();
        cbTables->addItems(names);
        cbTables->setCurrentIndex(cbTables->findText(current));
        synDDL->setObjectNames(names);
        m_transaction = std::move(transaction);
        return true;
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
        return false;
    }
}

// FormShow runs on the first show only, because it sets m_shown.
void TfrmTriggersWnd::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shown)
        FormShow();
}

void TfrmTriggersWnd::FormShow() {
    m_shown = true;
    ensureTransaction();
}

// An empty combo (index -1) clamps to the first kind, Table, and any index past Ddl clamps to Ddl.
TriggerKind TfrmTriggersWnd::kind() const {
    // The entries are in the order of the kinds.
    return TriggerKind(std::clamp(cbKind->currentIndex(), 0, int(TriggerKind::Ddl)));
}

void TfrmTriggersWnd::setKind(TriggerKind kind) {
    cbKind->setCurrentIndex(int(kind));
}

// Walks the list in order and collects the text of every checked item.
QStringList TfrmTriggersWnd::checkedDdlEvents() const {
    QStringList events;
    for (int i = 0; i < lstDdlEvents->count(); ++i)
        if (lstDdlEvents->item(i)->checkState() == Qt::Checked)
            events << lstDdlEvents->item(i)->text();
    return events;
}

// An existing trigger takes its kind from the stored type. Until LoadTrigger has run, that is the
// type of a default-constructed row. The moment combo stays enabled for table triggers and for any
// new trigger that is not a database trigger. For example, editing a DDL trigger disables it,
// while creating one enables it.
void TfrmTriggersWnd::showKindFields() {
    // An existing trigger keeps its kind and, unless it is a table trigger, its events: they are shown
    // as text. A new one offers the fields of the kind chosen.
    const bool creating = m_mode == Mode::Create;
    const TriggerKind k = creating ? kind() : triggerKind(m_row.type);
    cbKind->setEnabled(creating);
    const bool table = k == TriggerKind::Table;
    cbTables->setEnabled(table);
    cbTypeTrig->setEnabled(k != TriggerKind::Database && (creating || table));
    for (QWidget* w : std::initializer_list<QWidget*>{chkInsert, chkUpdate, chkDelete}) {
        w->setVisible(table);
        w->setEnabled(table);
    }
    lblEvento->setVisible(creating && k == TriggerKind::Database);
    cbDbEvent->setVisible(creating && k == TriggerKind::Database);
    chkAnyDdl->setVisible(creating && k == TriggerKind::Ddl);
    lstDdlEvents->setVisible(creating && k == TriggerKind::Ddl);
    lstDdlEvents->setEnabled(!chkAnyDdl->isChecked());
    lblEventos->setVisible(!creating && !table);
}

// The opener must call this right after construction, because the constructor reads nothing from
// the server.
void TfrmTriggersWnd::PrepareTrigger() {
    if (m_mode == Mode::Edit) {
        m_objectName = m_selected.ObjectName.trimmed();
        LoadTrigger();
    } else {
        m_objectName = NewTriggerName;
        // In create mode the transaction is opened before markClean. Filling cbTables can change
        // its current text, which is part of the clean key, so the preset would otherwise count as
        // an edit.
        edtNomeTri->setText(NewTriggerName);
        synDDL->setText(newTriggerBody().join(QStringLiteral("\r\n")));
        showKindFields();
        ensureTransaction();
        markClean();
    }
}

// Leaves the fields unchanged if no transaction can be had or the read fails.
void TfrmTriggersWnd::LoadTrigger() {
    if (!ensureTransaction())
        return;
    widgets::BusyCursor busy;
    try {
        m_row = TriggerMetadata(*m_transaction).LoadTrigger(m_objectName);
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
        return;
    }
    synDDL->setText(m_row.source);
    edtNomeTri->setText(m_row.name);
    cbTables->setCurrentIndex(cbTables->findText(m_row.relation));
    edtPosition->setValue(m_row.sequence);
    // Only the values 0 and 1 set the active box; any other value leaves it as it was.
    if (m_row.inactive == 0)
        chkAtivo->setChecked(true);
    else if (m_row.inactive == 1)
        chkAtivo->setChecked(false);
    const bool tableTrigger = triggerKind(m_row.type) == TriggerKind::Table;
    setKind(triggerKind(m_row.type));
    showKindFields();
    // Table triggers show their events in the check boxes and get an empty label. Other triggers
    // get the translated "Eventos" word followed by the type text.
    lblEventos->setText(
        tableTrigger ? QString()
                     : core::lang().text(Section, QStringLiteral("lblEventos"), QStringLiteral("Eventos")) +
                           QStringLiteral(": ") + triggerTypeText(m_row.type).trimmed());
    // formEvents yields a value only for types that map onto moment and table events. Index 1 of
    // the moment combo is AFTER and index 0 is BEFORE.
    if (const std::optional<TriggerEvents> e = formEvents(m_row.type)) {
        cbTypeTrig->setCurrentIndex(e->after ? 1 : 0);
        chkInsert->setChecked(e->insert);
        chkUpdate->setChecked(e->update);
        chkDelete->setChecked(e->deleting);
    }
    // Recorded last, so that everything loaded above counts as the saved state.
    markClean();
}

// The editor is made writable only for the replacement and then locked again. The script is empty
// in create mode or when no stored trigger was found.
void TfrmTriggersWnd::GenerateTriggerDDL() {
    SynMemo1->setReadOnly(false);
    SynMemo1->setText(m_mode == Mode::Edit && m_row.found
                          ? generateTriggerDdl(m_objectName, m_row, QDateTime::currentDateTime())
                                .join(QStringLiteral("\r\n"))
                          : QString());
    SynMemo1->setReadOnly(true);
}

// Gathers the current field values into a TriggerForm. Both the save statement and the clean key
// are built from it.
TriggerForm TfrmTriggersWnd::form() const {
    TriggerForm f;
    f.createMode = m_mode == Mode::Create;
    f.kind = kind();
    f.databaseEvent = cbDbEvent->currentData().toString();
    f.ddlEvents = checkedDdlEvents();
    f.anyDdl = chkAnyDdl->isChecked();
    f.objectName = m_objectName;
    f.name = edtNomeTri->text();
    f.table = cbTables->currentText();
    f.position = edtPosition->text();
    f.active = chkAtivo->isChecked();
    f.moment = cbTypeTrig->currentText();
    f.insert = chkInsert->isChecked();
    f.update = chkUpdate->isChecked();
    f.deleting = chkDelete->isChecked();
    f.body = synDDL->text();
    return f;
}

// The key joins the statement that would be saved with the name and table, so a change to any of
// these three alters it.
QString TfrmTriggersWnd::formKey() const {
    const TriggerForm f = form();
    return saveTriggerStatement(f) + u'\n' + f.name + u'\n' + f.table;
}

void TfrmTriggersWnd::markClean() {
    m_cleanKey = formKey();
}

// After a successful create-mode save, m_closing is set so the closing window does not ask about
// discarding.
bool TfrmTriggersWnd::hasUnsavedEdits() const {
    return !m_closing && formKey() != m_cleanKey;
}

// Any exception from RunDDL counts as not saved. In edit mode a successful save reloads the row,
// which resets the clean key, and rebuilds the script. In create mode it notifies the explorer's
// Automatismos category for this database and closes the window.
bool TfrmTriggersWnd::SaveTrigger() {
    const TriggerForm f = form();
    bool saved = false;
    try {
        saved = ddl::RunDDL(m_selected.connection(), saveTriggerStatement(f), saveTriggerCaption(f), false);
    } catch (const std::exception&) {
        // The DDL dialog reports the server's errors itself.
    }
    if (!saved)
        return false;
    if (m_mode == Mode::Edit) {
        LoadTrigger();
        GenerateTriggerDDL();
    } else {
        shell::WindowHost::notifyCategoryChanged(core::kind::Automatismos, m_selected.databaseId());
        m_closing = true;
        close();
    }
    return true;
}

// Ignoring the event keeps the window open when the user declines to discard changes.
void TfrmTriggersWnd::closeEvent(QCloseEvent* event) {
    if (hasUnsavedEdits() && !confirmDiscardEdits(this)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Returns two entries, one that opens an existing trigger and one that creates a new trigger. Both
// call PrepareTrigger on the new window before handing it back.
std::vector<shell::WindowEntry> TfrmTriggersWnd::registrations() {
    shell::WindowEntry open;
    open.command = QStringLiteral("Open:") + core::kind::Automatismos;
    open.scope = shell::WindowScope::Object;
    open.title = QStringLiteral("Automatismo");
    open.formSection = Section;
    open.needs = shell::WindowEntry::Needs::Object;
    open.create = [](const shell::OpenRequest& request) {
        auto* w = new TfrmTriggersWnd(*request.record, Mode::Edit);
        w->PrepareTrigger();
        return w;
    };
    shell::WindowEntry create;
    create.command = QStringLiteral("New:") + core::kind::Automatismos;
    create.scope = shell::WindowScope::Creation;
    create.title = QStringLiteral("Automatismo");
    create.formSection = Section;
    create.buttonText = QStringLiteral("NOVO_AUTOMATISMO");
    create.create = [](const shell::OpenRequest& request) {
        auto* w = new TfrmTriggersWnd(*request.record, Mode::Create);
        w->PrepareTrigger();
        return w;
    };
    return {open, create};
}

} // namespace qm::objects
