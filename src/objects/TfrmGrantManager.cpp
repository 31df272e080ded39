/*
 * Edits the privileges of one database in a window split in two: grantee kind and grantee on the
 * left, and a GrantMatrix of objects against privileges on the right, drawn by PrivilegeDelegate.
 * A single transaction, opened on the first show without waiting on locks, serves every read and
 * grant. All that work runs on a BackgroundRunner through startJob, which refuses while a job runs
 * or without a transaction and toggles the controls through setBusy. Grants set m_pending; they
 * are committed when another grantee is loaded, after user DDL, or on close. Users are created,
 * dropped and granted roles through RunDDL on the connection.
 */
#include "objects/TfrmGrantManager.h"

#include "core/BackgroundRunner.h"
#include "core/Language.h"
#include "ddl/TfrmExecuteScript.h"
#include "fb/Error.h"
#include "objects/GrantBatch.h"
#include "objects/TfrmGrantRole.h"
#include "objects/TfrmUserEdit.h"
#include "widgets/Ask.h"
#include "widgets/BusyCursor.h"
#include "widgets/Icons.h"
#include "widgets/TranslateForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qm::objects {

namespace {

// Used as the object name, as the section for translated texts and as the form section of the
// registration.
const QString Section = QStringLiteral("frmGrantManager");

// --- pictures ---------------------------------------------------------------------------------------

const QColor GrantColour(0, 125, 0);
const QColor OptionColour(214, 150, 0);
const QColor RevokeColour(190, 30, 30);

// A tick through three points scaled to r; the pen is at least 1.6 wide or a seventh of the width,
// e.g. 14 wide gives 2.0.
void drawCheck(QPainter& p, const QRectF& r, const QColor& colour) {
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.15, r.top() + r.height() * 0.55);
    path.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.80);
    path.lineTo(r.left() + r.width() * 0.88, r.top() + r.height() * 0.22);
    p.setPen(QPen(colour, std::max(1.6, r.width() / 7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// The grant option: a small gold disc with a white key hole at the lower right of the picture.
void drawOptionBadge(QPainter& p, const QRectF& r) {
    // The disc is 46% of the picture's width and sits flush in its lower right corner, e.g. 16
    // wide gives a 7.36 disc from 8.64 to 16.
    const qreal d = r.width() * 0.46;
    const QRectF disc(r.right() - d, r.bottom() - d, d, d);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(OptionColour);
    p.drawEllipse(disc);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // A round hole with a slot under it, both sized from d, make the key hole.
    p.drawEllipse(QRectF(disc.center().x() - d * 0.14, disc.top() + d * 0.22, d * 0.28, d * 0.28));
    p.drawRect(QRectF(disc.center().x() - d * 0.06, disc.top() + d * 0.42, d * 0.12, d * 0.34));
}

// Two diagonals inset 22% from each side of r.
void drawCross(QPainter& p, const QRectF& r) {
    p.setPen(QPen(RevokeColour, std::max(1.6, r.width() / 7), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(r.left() + r.width() * 0.22, r.top() + r.height() * 0.22),
               QPointF(r.right() - r.width() * 0.22, r.bottom() - r.height() * 0.22));
    p.drawLine(QPointF(r.right() - r.width() * 0.22, r.top() + r.height() * 0.22),
               QPointF(r.left() + r.width() * 0.22, r.bottom() - r.height() * 0.22));
}

// The picture of a privilege value (1 granted, 2 with grant option), drawn into a cell.
void drawValue(QPainter& p, const QRectF& r, int value) {
    // Every drawn value gets the tick; only GrantedWithOption adds the badge.
    drawCheck(p, r, GrantColour);
    if (value == GrantedWithOption)
        drawOptionBadge(p, r);
}

// Which cells of the tool-bar grid are coloured: the middle column, the middle row or all nine.
enum class Reach { Column, Row, All };

// A tool-bar picture: a 3 x 3 grid with the reached cells coloured, and the action's mark beside it.
QIcon operationIcon(Reach reach, GrantAction action) {
    // 24 x 24 to match the tool bar's icon size.
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Revoking colours the reached cells red, granting green.
    const QColor on = action == GrantAction::Revoke ? QColor(240, 190, 190) : QColor(190, 225, 190);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            // Column and Row both mean index 1, the middle line of the 3 x 3 grid.
            const bool reached = reach == Reach::All || (reach == Reach::Column && column == 1) ||
                                 (reach == Reach::Row && row == 1);
            p.setPen(QPen(QColor(120, 120, 120), 1));
            p.setBrush(reached ? on : QColor(250, 250, 250));
            // Cells of 5 starting at 1.5, so the 1-pixel pen lands on whole pixels; the grid spans
            // 1.5 to 16.5 and the mark at 9 overlaps its lower right.
            p.drawRect(QRectF(1.5 + column * 5, 1.5 + row * 5, 5, 5));
        }
    const QRectF mark(9, 9, 14, 14);
    if (action == GrantAction::Revoke) {
        drawCross(p, mark);
    } else {
        drawCheck(p, mark, GrantColour);
        // The badge gets its own 13 box at 11 so the disc ends at the pixmap's corner: d is 5.98
        // and the disc runs from 18.02 to 24.
        if (action == GrantAction::GrantWithOption)
            drawOptionBadge(p, QRectF(11, 11, 13, 13));
    }
    return QIcon(pixmap);
}

// A package: a brown box with a band.
QIcon packageIcon() {
    // The package grantee's picture is drawn here rather than taken from widgets::icons.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(110, 70, 20), 1));
    p.setBrush(QColor(205, 150, 80));
    p.drawRect(QRectF(2.5, 4.5, 11, 9));
    p.setBrush(QColor(225, 180, 110));
    p.drawRect(QRectF(1.5, 2.5, 13, 3));
    p.setPen(QPen(QColor(110, 70, 20), 1.5));
    p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
    return QIcon(pixmap);
}

QIcon granteeIcon(GranteeKind kind) {
    switch (kind) {
    case GranteeKind::User:
        return widgets::icons::named(QStringLiteral("users"));
    case GranteeKind::Role:
        return widgets::icons::node(8);
    case GranteeKind::View:
        return widgets::icons::node(3);
    case GranteeKind::Trigger:
        return widgets::icons::node(5);
    case GranteeKind::Procedure:
        return widgets::icons::node(4);
    case GranteeKind::Function:
        return widgets::icons::node(7);
    case GranteeKind::Package:
        return packageIcon();
    }
    // Reached only for a value outside the enum; it gives an empty icon.
    return {};
}

// Draws the privilege cells: the background, a light shade where the privilege does not apply, and the
// picture of the value centred.
class PrivilegeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The base draws the background, selection and any text first; column 0 holds the object
        // name and gets nothing more.
        QStyledItemDelegate::paint(painter, option, index);
        if (index.column() == 0)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Cells where the privilege does not apply get a faint shade (alpha 18), left off when
        // selected so the highlight stays even.
        if (!index.data(GrantMatrix::AppliesRole).toBool() && !(option.state & QStyle::State_Selected))
            painter->fillRect(option.rect, QColor(0, 0, 0, 18));
        const int value = index.data(GrantMatrix::ValueRole).toInt();
        // Values below Granted draw nothing, so ungranted cells stay blank.
        if (value >= Granted) {
            // The picture is the cell height minus 4, at most 16: a 24-high row gives 16, an
            // 18-high row gives 14.
            const int side = std::min(option.rect.height() - 4, 16);
            QRectF r(0, 0, side, side);
            r.moveCenter(QRectF(option.rect).center());
            drawValue(*painter, r, value);
        }
        painter->restore();
    }
};

// granteeKind() casts the combo index to GranteeKind, so these texts have to follow the order of
// that enum.
QStringList granteeKindTexts() {
    return {QStringLiteral("Usuários"),     QStringLiteral("Perfis"),        QStringLiteral("Visões"),
            QStringLiteral("Automatismos"), QStringLiteral("Procedimentos"), QStringLiteral("Funções"),
            QStringLiteral("Pacotes")};
}

} // namespace

// --- building ---------------------------------------------------------------------------------------

TfrmGrantManager::TfrmGrantManager(const core::TItemKind& selected, QWidget* parent)
    : QWidget(parent), m_selected(selected), m_runner(new core::BackgroundRunner(this)),
      m_matrix(new GrantMatrix(this)) {
    setObjectName(Section);
    setWindowTitle(QStringLiteral("Gerenciador de Privilégios"));
    buildUi();
    widgets::TranslateForm(this, core::lang().LanguageFile);
    // Translation refills the lists: their handlers are connected afterwards.
    connect(cbGrantsTo, &QComboBox::currentIndexChanged, this, &TfrmGrantManager::cbGrantsToChange);
    connect(spFilterObj, &QComboBox::currentIndexChanged, this, &TfrmGrantManager::spFilterObjChange);
    connect(lstView, &QListWidget::currentRowChanged, this, &TfrmGrantManager::lstViewSelectItem);
    // Progress reports of the runner feed the bar and the label beside it.
    connect(m_runner, &core::BackgroundRunner::progress, this, [this](int percent, const QString& done) {
        pbProgress->setValue(percent);
        m_progressText->setText(done);
    });
    // With no transaction yet, this disables every user action and hides the progress row until
    // FormShow runs.
    setBusy(false, false);
}

TfrmGrantManager::~TfrmGrantManager() {
    // The runner stops before the rollback so no job still uses the transaction; what was not
    // committed, e.g. after a refused commit the user chose to discard, is rolled back here and
    // errors are swallowed.
    m_runner->stop();
    m_busyCursor.reset();
    if (m_transaction && m_transaction->isActive()) {
        try {
            m_transaction->rollback();
        } catch (const fb::Error&) {
        }
    }
}

void TfrmGrantManager::buildUi() {
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(buildLeftPanel());
    splitter->addWidget(buildRightPanel());
    // The grantee panel keeps its width; extra space goes to the matrix.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 640});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);
}

QWidget* TfrmGrantManager::buildLeftPanel() {
    m_left = new QWidget;
    m_left->setObjectName(QStringLiteral("pnlGrantees"));
    auto* layout = new QVBoxLayout(m_left);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Privilégios Para"));
    label->setObjectName(QStringLiteral("lbGrantsTo"));
    cbGrantsTo = new QComboBox;
    cbGrantsTo->setObjectName(QStringLiteral("cbGrantsTo"));
    cbGrantsTo->addItems(granteeKindTexts());
    label->setBuddy(cbGrantsTo);
    lstView = new QListWidget;
    lstView->setObjectName(QStringLiteral("lstView"));
    lstView->setSelectionMode(QAbstractItemView::SingleSelection);
    lstView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstView->setContextMenuPolicy(Qt::CustomContextMenu);
    lstView->setMinimumWidth(180);

    ppUsers = new QMenu(this);
    ppUsers->setObjectName(QStringLiteral("ppUsers"));
    addUserAction("spNewUser", QStringLiteral("Novo Usuário..."), [this] { newUser(); });
    addUserAction("spChangePassword", QStringLiteral("Alterar Senha..."), [this] { changePassword(); });
    addUserAction("spDropUser", QStringLiteral("Apagar Usuário"), [this] { dropUser(); });
    addUserAction("spGrantRole", QStringLiteral("Conceder Perfil..."), [this] { grantRoleToUser(); });
    // Two rows of two buttons as wide as the panel: the panel stays narrow and no text is cut.
    auto* userButtons = new QWidget;
    auto* grid = new QGridLayout(userButtons);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    // i / 2 and i % 2 lay the four actions out as two rows of two.
    for (int i = 0; i < m_userActions.size(); ++i) {
        auto* button = new QToolButton;
        button->setObjectName(m_userActions[i]->objectName() + QStringLiteral("Button"));
        button->setDefaultAction(m_userActions[i]);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grid->addWidget(button, i / 2, i % 2);
    }
    connect(lstView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu only pops up for user grantees and while the panel is enabled, i.e. not busy.
        if (granteeKind() == GranteeKind::User && m_left->isEnabled())
            ppUsers->popup(lstView->viewport()->mapToGlobal(at));
    });
    userButtons->setObjectName(QStringLiteral("pnlUsers"));
    m_userPanel = userButtons;

    layout->addWidget(label);
    layout->addWidget(cbGrantsTo);
    layout->addWidget(lstView, 1);
    layout->addWidget(userButtons);
    return m_left;
}

QAction* TfrmGrantManager::addUserAction(const char* name, const QString& text,
                                         const std::function<void()>& run) {
    auto* action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this, run);
    ppUsers->addAction(action);
    m_userActions << action;
    return action;
}

QWidget* TfrmGrantManager::buildRightPanel() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    tbPrivileges = new QToolBar;
    tbPrivileges->setObjectName(QStringLiteral("tbPrivileges"));
    tbPrivileges->setIconSize(QSize(24, 24));
    const QString option = QStringLiteral("\"Grant Option\"");
    // setBusy looks up SpTBXItem1 and SpTBXItem3 by name to enable the grant-option actions, so
    // those names must stay on them.
    addOperation("SpTBXItem2", QStringLiteral("Permitir para Todos"),
                 operationIcon(Reach::Column, GrantAction::Grant),
                 [this] { grantColumn(GrantAction::Grant); });
    addOperation("SpTBXItem1", QStringLiteral("Permitir para Todos com  ") + option,
                 operationIcon(Reach::Column, GrantAction::GrantWithOption),
                 [this] { grantColumn(GrantAction::GrantWithOption); });
    addOperation("SpTBXItem4", QStringLiteral("Permitir Todos"),
                 operationIcon(Reach::Row, GrantAction::Grant), [this] { grantRow(GrantAction::Grant); });
    addOperation("SpTBXItem3", QStringLiteral("Permitir para Todos com ") + option,
                 operationIcon(Reach::Row, GrantAction::GrantWithOption),
                 [this] { grantRow(GrantAction::GrantWithOption); });
    addOperation("SpTBXItem7", QStringLiteral("Permitir Tudo para Todos"),
                 operationIcon(Reach::All, GrantAction::Grant), [this] { grantAll(GrantAction::Grant); });
    tbPrivileges->addSeparator();
    addOperation("SpTBXItem6", QStringLiteral("Revogar de Todos"),
                 operationIcon(Reach::Column, GrantAction::Revoke),
                 [this] { grantColumn(GrantAction::Revoke); });
    addOperation("SpTBXItem8", QStringLiteral("Revogar Todos"),
                 operationIcon(Reach::Row, GrantAction::Revoke), [this] { grantRow(GrantAction::Revoke); });
    addOperation("SpTBXItem5", QStringLiteral("Revogar Tudo de Todos"),
                 operationIcon(Reach::All, GrantAction::Revoke), [this] { grantAll(GrantAction::Revoke); });

    auto* filterLabel = new QLabel(QStringLiteral("Filtro de Objetos"));
    filterLabel->setObjectName(QStringLiteral("lbFilterObj"));
    spFilterObj = new QComboBox;
    spFilterObj->setObjectName(QStringLiteral("spFilterObj"));
    // Index 0 means no filter; index n becomes ObjectGroup(n) in spFilterObjChange, so this order
    // has to follow that enum.
    spFilterObj->addItems({QStringLiteral("Todos os Objetos"), QStringLiteral("Tabelas"),
                           QStringLiteral("Procedimentos"), QStringLiteral("Visões"),
                           QStringLiteral("Funções"), QStringLiteral("Pacotes")});
    filterLabel->setBuddy(spFilterObj);
    auto* bar = new QHBoxLayout;
    bar->addWidget(tbPrivileges);
    bar->addStretch(1);
    bar->addWidget(filterLabel);
    bar->addWidget(spFilterObj);

    cxGrid1 = new QTableView;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(m_matrix);
    cxGrid1->setItemDelegate(new PrivilegeDelegate(cxGrid1));
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    cxGrid1->setAlternatingRowColors(true);
    cxGrid1->verticalHeader()->hide();
    // Rows are the font height plus 8 so the 16-pixel pictures fit.
    cxGrid1->verticalHeader()->setDefaultSectionSize(cxGrid1->fontMetrics().height() + 8);
    cxGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Columns 1 to PrivilegeCount are privileges; TogglePrivilege and grantColumn map column c to
    // Privilege(c - 1).
    for (int c = 1; c <= PrivilegeCount; ++c) {
        cxGrid1->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Interactive);
        cxGrid1->setColumnWidth(c, 82);
    }
    cxGrid1->setProperty("qmColumnNames",
                         QStringList{"cxGrid1DBTableView1OBJECTNAME", "cxGrid1DBTableView1SELECTP",
                                     "cxGrid1DBTableView1INSERTP", "cxGrid1DBTableView1UPDATEP",
                                     "cxGrid1DBTableView1DELETEP", "cxGrid1DBTableView1EXECUTEP",
                                     "cxGrid1DBTableView1REFERENCEP"});
    connect(cxGrid1, &QTableView::clicked, this, &TfrmGrantManager::cellClick);
    connect(cxGrid1, &QTableView::doubleClicked, this, &TfrmGrantManager::cellDblClick);

    pbProgress = new QProgressBar;
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->setTextVisible(false);
    m_progressText = new QLabel;
    m_progressText->setObjectName(QStringLiteral("lbProgress"));
    btnStop = new QToolButton;
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setText(QStringLiteral("Parar"));
    // Stop cancels the running job; the window stays open and the job's done handler still resets
    // the controls.
    connect(btnStop, &QToolButton::clicked, m_runner, &core::BackgroundRunner::cancel);
    auto* progress = new QHBoxLayout;
    progress->addWidget(pbProgress, 1);
    progress->addWidget(m_progressText);
    progress->addWidget(btnStop);

    layout->addLayout(bar);
    layout->addWidget(cxGrid1, 1);
    layout->addLayout(progress);
    return panel;
}

QAction* TfrmGrantManager::addOperation(const char* name, const QString& hint, const QIcon& icon,
                                        const std::function<void()>& run) {
    auto* action = new QAction(icon, hint, this);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    connect(action, &QAction::triggered, this, run);
    tbPrivileges->addAction(action);
    m_operations << action;
    return action;
}

// Looks the key up under this window's section, passing the Portuguese text along with it.
QString TfrmGrantManager::text(const char* key, const QString& portuguese) const {
    return core::lang().text(Section, QLatin1String(key), portuguese);
}

// --- state ------------------------------------------------------------------------------------------

GranteeKind TfrmGrantManager::granteeKind() const {
    // An index of -1 from an empty combo becomes 0, the first kind; larger indexes are held to the
    // last kind.
    return GranteeKind(std::clamp(cbGrantsTo->currentIndex(), 0, GranteeKindCount - 1));
}

QString TfrmGrantManager::grantee() const {
    QListWidgetItem* item = lstView->currentItem();
    // Empty when no grantee is current, which LoadPrivileges and updateUserActions take as none
    // chosen.
    return item ? item->text() : QString();
}

bool TfrmGrantManager::isBusy() const {
    return m_runner->isRunning();
}

bool TfrmGrantManager::waitIdle(int msecs) {
    return m_runner->wait(msecs);
}

void TfrmGrantManager::setBusy(bool busy, bool withProgress) {
    m_left->setEnabled(!busy);
    tbPrivileges->setEnabled(!busy);
    // Only users and roles take the grant option.
    const bool option = granteeKind() == GranteeKind::User || granteeKind() == GranteeKind::Role;
    for (const char* name : {"SpTBXItem1", "SpTBXItem3"})
        findChild<QAction*>(QLatin1String(name))->setEnabled(option);
    cxGrid1->setEnabled(!busy);
    pbProgress->setVisible(busy && withProgress);
    m_progressText->setVisible(busy && withProgress);
    btnStop->setVisible(busy && withProgress);
    // Stop is only usable while a job runs.
    btnStop->setEnabled(busy);
    if (busy && withProgress) {
        pbProgress->setValue(0);
        m_progressText->clear();
    }
    // The busy cursor is for jobs without the progress row; it is created once however often this
    // is called and goes away when idle.
    if (busy && !withProgress && !m_busyCursor)
        m_busyCursor = std::make_unique<widgets::BusyCursor>();
    else if (!busy)
        m_busyCursor.reset();
    updateUserActions();
}

void TfrmGrantManager::updateUserActions() {
    const bool users = granteeKind() == GranteeKind::User;
    // Without a transaction, before the first show or after a failed connect, all user actions
    // stay off.
    const bool idle = !m_runner->isRunning() && m_transaction;
    const bool one = !grantee().isEmpty();
    // Index 0 is the new-user action, added first in buildLeftPanel; it needs no selected grantee,
    // the others do.
    m_userActions[0]->setEnabled(users && idle);
    for (int i = 1; i < m_userActions.size(); ++i)
        m_userActions[i]->setEnabled(users && idle && one);
    m_userPanel->setVisible(users);
}

void TfrmGrantManager::startJob(std::function<void(core::JobContext&)> work,
                                std::function<void(const QString& error)> done, bool withProgress) {
    // Refused quietly: the done handler never runs, so e.g. a grant clicked during a load does
    // nothing.
    if (!m_transaction || m_runner->isRunning())
        return;
    setBusy(true, withProgress);
    m_runner->start(std::move(work), [this, done = std::move(done)](const core::JobResult& result) {
        // The controls are released before done runs, so its messages show over a usable window.
        setBusy(false, false);
        done(result.ok ? QString() : result.error);
    });
}

// --- showing ----------------------------------------------------------------------------------------

void TfrmGrantManager::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show connects and loads; later shows keep the window as it is.
    if (!m_shown)
        FormShow();
}

void TfrmGrantManager::FormShow() {
    m_shown = true;
    // Without a database no transaction is made and startJob turns every job away.
    if (!m_selected.Database)
        return;
    try {
        widgets::BusyCursor busy;
        m_selected.Database->connect();
        fb::TransactionOptions options;
        // A privilege row another transaction is changing is reported at once, not waited for.
        options.wait = false;
        m_transaction = std::make_unique<fb::Transaction>(m_selected.Database->attachment(), options);
        m_transaction->start();
        // Servers with major version below 4 get the matrix's package-column guard: version 3
        // turns it on, 4 off.
        m_matrix->setPackageColumnGuard(m_selected.Database->attachment().serverMajorVersion() < 4);
    } catch (const fb::Error& e) {
        // A failed start leaves no transaction, so every job is refused and setBusy turns the user
        // actions off.
        m_transaction.reset();
        widgets::Ask::error(this, e.message());
        setBusy(false, false);
        return;
    }
    m_pending = false;
    cbGrantsTo->setCurrentIndex(0);
    // If setting index 0 changed it, cbGrantsToChange has already started a fill and startJob
    // turns this second one away while that runs.
    fillGrantees();
}

void TfrmGrantManager::cbGrantsToChange() {
    updateUserActions();
    fillGrantees();
}

void TfrmGrantManager::fillGrantees(const QString& select) {
    const GranteeKind kind = granteeKind();
    // Shared pointers carry the worker's results to the done handler, which both lambdas capture.
    auto names = std::make_shared<QStringList>();
    auto failure = std::make_shared<QString>();
    // The raw pointer is used in the worker; the destructor and closeEvent stop the runner before
    // the transaction ends.
    fb::Transaction* tr = m_transaction.get();
    const core::ConnectionValues target = m_selected.connection();
    startJob(
        [tr, kind, names, failure, target](core::JobContext&) {
            try {
                *names = kind == GranteeKind::User ? readUserNames(*tr, target)
                                                   : GrantReader(*tr).granteeNames(kind);
            } catch (const fb::Error& e) {
                // A server that does not let the users be read: its message, and no users.
                *failure = e.message();
            }
        },
        [this, kind, names, failure, select](const QString& error) {
            {
                // Signals are blocked so filling the list does not load privileges once per row;
                // LoadPrivileges runs once at the end.
                const QSignalBlocker block(lstView);
                lstView->clear();
                for (const QString& name : std::as_const(*names))
                    lstView->addItem(new QListWidgetItem(granteeIcon(kind), name));
                // The name to select, or row 0 when empty or not found: a new user at index 3
                // selects row 3; after a drop the first row is selected.
                const qsizetype at = select.isEmpty() ? 0 : std::max<qsizetype>(0, names->indexOf(select));
                if (lstView->count() > 0)
                    lstView->setCurrentRow(int(at));
            }
            updateUserActions();
            if (!failure->isEmpty() || !error.isEmpty())
                widgets::Ask::error(this, error.isEmpty() ? *failure : error);
            // Runs also on an empty list, which clears the matrix.
            LoadPrivileges();
        });
}

void TfrmGrantManager::lstViewSelectItem() {
    updateUserActions();
    LoadPrivileges();
}

void TfrmGrantManager::LoadPrivileges() {
    const QString name = grantee();
    const GranteeKind kind = granteeKind();
    if (name.isEmpty()) {
        // No grantee: the matrix is emptied and no job starts.
        m_matrix->setGrantee(kind, {}, {});
        return;
    }
    auto rows = std::make_shared<std::vector<GrantRow>>();
    auto commitError = std::make_shared<QString>();
    fb::Transaction* tr = m_transaction.get();
    // The flag is read now; grants made for the previous grantee are committed in the worker
    // before the new one is read.
    const bool pending = m_pending;
    startJob(
        [tr, kind, name, rows, commitError, pending](core::JobContext&) {
            if (pending) {
                try {
                    tr->commit();
                } catch (const fb::Error& e) {
                    // What the server would not keep is given up; the grid shows what it holds.
                    *commitError = e.message();
                    // A refused commit rolls back, dropping the pending grants.
                    tr->rollback();
                }
            }
            *rows = GrantReader(*tr).matrix(kind, name);
        },
        [this, kind, name, rows, commitError](const QString& error) {
            // Cleared after commit or rollback alike: nothing is left pending.
            m_pending = false;
            if (!commitError->isEmpty())
                widgets::Ask::error(this, *commitError);
            if (!error.isEmpty()) {
                // On a failed read the matrix is emptied rather than left showing the previous
                // grantee.
                m_matrix->setGrantee(kind, {}, {});
                widgets::Ask::error(this, error);
                return;
            }
            m_matrix->setGrantee(kind, name, std::move(*rows));
        });
}

void TfrmGrantManager::spFilterObjChange() {
    const int index = spFilterObj->currentIndex();
    // Index 0, or -1 when nothing is chosen, removes the filter.
    m_matrix->setGroupFilter(index <= 0 ? std::nullopt : std::optional<ObjectGroup>(ObjectGroup(index)));
}

// --- granting and revoking --------------------------------------------------------------------------

void TfrmGrantManager::cellClick(const QModelIndex& index) {
    m_lastClicked = index;
    // The column is remembered for the tool-bar operations; column 0 is the object name.
    m_lastColumn = index.column();
}

void TfrmGrantManager::cellDblClick(const QModelIndex& index) {
    cellClick(index);
    TogglePrivilege();
}

void TfrmGrantManager::TogglePrivilege() {
    // Only privilege cells toggle: column 1 maps to Privilege(0).
    if (m_lastColumn < 1 || !m_lastClicked.isValid())
        return;
    runPlan(m_matrix->togglePlan(m_lastClicked.row(), Privilege(m_lastColumn - 1)));
}

void TfrmGrantManager::grantColumn(GrantAction action) {
    // Column operations need a privilege column clicked first.
    if (m_lastColumn < 1)
        return;
    runPlan(m_matrix->columnPlan(Privilege(m_lastColumn - 1), action));
}

void TfrmGrantManager::grantRow(GrantAction action) {
    // Row operations accept any clicked column, the object name included, and take the row of the
    // grid's current index.
    if (m_lastColumn < 0)
        return;
    const QModelIndex current = cxGrid1->currentIndex();
    if (current.isValid())
        runPlan(m_matrix->rowPlan(current.row(), action));
}

void TfrmGrantManager::grantAll(GrantAction action) {
    runPlan(m_matrix->allPlan(action));
}

void TfrmGrantManager::runPlan(const GrantPlan& plan) {
    // Grants the server would die on are not sent; the user is told which, with what else happens.
    QString withheld;
    // Grants the plan held back are listed in one warning joined with commas.
    if (!plan.withheld.isEmpty())
        withheld =
            text("msgWithheld",
                 QStringLiteral("O Firebird 3 pára com um erro interno (\"bad ACL\") quando uma tabela ou "
                                "visão com privilégios de coluna recebe um privilégio de um pacote. Estes "
                                "privilégios não foram concedidos: %1"))
                .arg(plan.withheld.join(QStringLiteral(", ")));
    // Nothing to run, or no grantee: only the withheld warning, if any, is shown.
    if (plan.statements.isEmpty() || m_matrix->grantee().isEmpty()) {
        if (!withheld.isEmpty())
            widgets::Ask::message(this, withheld, windowTitle(), widgets::Ask::Icon::Warning);
        return;
    }
    const QStringList statements = plan.statements;
    const GranteeKind kind = m_matrix->granteeKind();
    const QString name = m_matrix->grantee();
    auto outcome = std::make_shared<GrantBatchResult>();
    auto held = std::make_shared<PrivilegeMap>();
    fb::Transaction* tr = m_transaction.get();
    startJob(
        [tr, statements, kind, name, outcome, held](core::JobContext& job) {
            *outcome = runGrantBatch(*tr, statements, &job);
            // What the database now holds, whatever was refused or left out.
            *held = GrantReader(*tr).privileges(kind, name);
        },
        [this, statements, outcome, held, withheld](const QString& error) {
            // Any statement that ran leaves work to commit before the next grantee or on close.
            if (outcome->executed > 0)
                m_pending = true;
            // The matrix is only replaced when the job succeeded; on error it keeps what it
            // showed.
            if (error.isEmpty())
                m_matrix->setPrivileges(*held);
            // One message for the whole operation: the first refusal, how many there were, what was
            // withheld.
            QStringList parts;
            if (!outcome->firstError.isEmpty())
                parts << outcome->firstError;
            // The count appears only for more than one refusal; a single one is told by its own
            // message.
            if (outcome->refused > 1)
                parts << text("msgRefused",
                              QStringLiteral("%1 de %2 comandos foram recusados pelo servidor."))
                             .arg(outcome->refused)
                             .arg(statements.size());
            if (!withheld.isEmpty())
                parts << withheld;
            if (!error.isEmpty())
                parts << error;
            if (!parts.isEmpty())
                widgets::Ask::error(this, parts.join(QStringLiteral("\n\n")));
        },
        statements.size() > 1);
}

// --- users ------------------------------------------------------------------------------------------

bool TfrmGrantManager::readRights(UserAdmin::Rights& rights) {
    // Refused while a job runs or without a transaction, since the read uses the window's
    // transaction on this thread.
    if (!m_transaction || m_runner->isRunning())
        return false;
    try {
        widgets::BusyCursor busy;
        rights = UserAdmin::readRights(*m_transaction);
        return true;
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
        return false;
    }
}

bool TfrmGrantManager::mayManageUsers(const UserAdmin::Rights& rights) {
    if (rights.mayManage())
        return true;
    widgets::Ask::message(
        this,
        text("msgNoUserAdmin", QStringLiteral("O usuário %1 não tem o direito de criar ou apagar "
                                              "usuários do servidor: é preciso ser SYSDBA ou "
                                              "administrador no perfil RDB$ADMIN."))
            .arg(rights.currentUser),
        windowTitle(), widgets::Ask::Icon::Warning);
    return false;
}

bool TfrmGrantManager::runUserDdl(const QString& ddl, const QString& shown, const QString& caption) {
    // The DDL runs on the connection of the selected item, apart from the window's transaction.
    if (!ddl::RunDDL(m_selected.connection(), ddl, caption, false, shown))
        return false;
    // The server hands a transaction its users once: the window's transaction ends (keeping what it
    // granted, as choosing another grantee does) so that the list shows the change.
    if (m_transaction && m_transaction->isActive()) {
        try {
            m_transaction->commit();
        } catch (const fb::Error& e) {
            widgets::Ask::error(this, e.message());
            try {
                m_transaction->rollback();
            } catch (const fb::Error&) {
                // The connection is gone: the next statement says so.
            }
        }
        // Cleared even when the commit failed, as the rollback has dropped the pending grants.
        m_pending = false;
    }
    return true;
}

void TfrmGrantManager::newUser() {
    UserAdmin::Rights rights;
    if (!readRights(rights))
        return;
    if (!mayManageUsers(rights))
        return;
    TfrmUserEdit dialog(TfrmUserEdit::Mode::NewUser, {}, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString user = dialog.userName();
    const SecretStatement ddl = UserAdmin::createUser(user, dialog.password());
    if (runUserDdl(ddl.text, ddl.shown, text("capNewUser", QStringLiteral("Novo Usuário")) + u' ' + user))
        fillGrantees(user);
}

void TfrmGrantManager::changePassword() {
    const QString user = grantee();
    UserAdmin::Rights rights;
    if (user.isEmpty() || !readRights(rights))
        return;
    // A user without the right is told with the name of the current user and nothing opens.
    if (!rights.mayChangePassword(user)) {
        widgets::Ask::message(
            this,
            text("msgOwnPassword", QStringLiteral("O usuário %1 só pode alterar a própria senha."))
                .arg(rights.currentUser),
            windowTitle(), widgets::Ask::Icon::Warning);
        return;
    }
    TfrmUserEdit dialog(TfrmUserEdit::Mode::ChangePassword, user, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const SecretStatement ddl = UserAdmin::changePassword(user, dialog.password());
    runUserDdl(ddl.text, ddl.shown, text("capChangePassword", QStringLiteral("Alterar Senha")) + u' ' + user);
}

void TfrmGrantManager::dropUser() {
    const QString user = grantee();
    UserAdmin::Rights rights;
    if (user.isEmpty() || !readRights(rights))
        return;
    if (!mayManageUsers(rights))
        return;
    const QString ddl = UserAdmin::dropUser(user);
    if (runUserDdl(ddl, {}, text("capDropUser", QStringLiteral("Apagar Usuário")) + u' ' + user))
        fillGrantees();
}

void TfrmGrantManager::grantRoleToUser() {
    const QString user = grantee();
    if (user.isEmpty() || !m_transaction || m_runner->isRunning())
        return;
    QStringList roles;
    try {
        widgets::BusyCursor busy;
        // Roles are read on this thread under a busy cursor, which is why a running job turns this
        // away.
        roles = GrantReader(*m_transaction).granteeNames(GranteeKind::Role);
    } catch (const fb::Error& e) {
        widgets::Ask::error(this, e.message());
        return;
    }
    TfrmGrantRole dialog(user, roles, this);
    // Cancelling or choosing no role changes nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.role().isEmpty())
        return;
    runUserDdl(UserAdmin::grantRole(dialog.role(), user, dialog.adminOption()), {},
               text("capGrantRole", QStringLiteral("Conceder Perfil")) + u' ' + dialog.role());
}

// --- closing ----------------------------------------------------------------------------------------

bool TfrmGrantManager::endTransaction() {
    // True lets the window close. A failed commit asks the user: yes closes and the destructor
    // rolls back, no keeps the window open.
    if (!m_transaction || !m_transaction->isActive())
        return true;
    try {
        m_transaction->commit();
        m_pending = false;
        return true;
    } catch (const fb::Error& e) {
        return widgets::Ask::question(
            this,
            text("msgCommitFailed", QStringLiteral("Os privilégios alterados não puderam ser gravados:")) +
                QStringLiteral("\n\n") + e.message() + QStringLiteral("\n\n") +
                text("msgDiscard", QStringLiteral("Deseja fechar a janela e descartá-los?")),
            windowTitle(), widgets::Ask::Icon::Warning);
    }
}

void TfrmGrantManager::closeEvent(QCloseEvent* event) {
    // Work under way stops between two statements; what it ran is committed with the rest.
    m_runner->stop();
    // The controls are released first, so a refused close leaves the window usable.
    setBusy(false, false);
    if (!endTransaction()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// --- opening ----------------------------------------------------------------------------------------

std::vector<shell::WindowEntry> TfrmGrantManager::registrations() {
    shell::WindowEntry entry;
    entry.command = QStringLiteral("GrantManager");
    entry.scope = shell::WindowScope::Database;
    entry.title = QStringLiteral("Gerenciador de Privilégios");
    entry.formSection = Section;
    entry.imageIndex = widgets::icons::GrantsImage;
    entry.bringToFront = false;
    // A record without a server version is turned away with message 1 of the language file.
    entry.allowed = [](const shell::OpenRequest& request) {
        if (!request.record->ServerVersion.isEmpty())
            return true;
        widgets::Ask::message(nullptr, core::lang().ReadMessage(1), QApplication::applicationDisplayName());
        return false;
    };
    // The record is copied into the window's TItemKind.
    entry.create = [](const shell::OpenRequest& request) { return new TfrmGrantManager(*request.record); };
    return {entry};
}

} // namespace qm::objects
