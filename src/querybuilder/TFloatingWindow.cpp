/*
 * A child frame that draws itself as a small window for one table: it paints its own title bar,
 * places its buttons, the "all fields" panel and the field list by hand, and moves or resizes
 * itself from mouse events. A mouse press records which edges (or the title bar) are under the
 * cursor, along with the starting global position and geometry. Each later move applies the total
 * offset to that saved geometry. Moves, resizes, collapsing and list scrolling emit
 * geometryChanged, and a press on the frame or a watched child raises it and emits activated.
 * Field ticks are reported as signals by row index; the window keeps no query state of its own.
 */
#include "querybuilder/TFloatingWindow.h"

#include "core/Language.h"

#include <QCheckBox>
#include <QEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

namespace qm::querybuilder {

namespace {

// The frame around the window; its width is where edges and corners are taken to resize.
constexpr int Border = 3;

} // namespace

TFloatingWindow::TFloatingWindow(const QString& tableName, const QStringList& fields, QWidget* parent)
    : QFrame(parent), m_tableName(tableName) {
    setObjectName(QStringLiteral("FloatingWindow"));
    // Closing must not delete the window: the close button only hides it and emits closeRequested.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Tracking delivers moves with no button held, which mouseMoveEvent uses to show resize
    // cursors over the frame.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(true);

    btnRecolher = new QToolButton(this);
    btnRecolher->setObjectName(QStringLiteral("btnRecolher"));
    btnRecolher->setAutoRaise(true);
    btnRecolher->setArrowType(Qt::DownArrow);
    btnFechar = new QToolButton(this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->setAutoRaise(true);
    btnFechar->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    // The fixed size matches layoutChildren's arithmetic; NoFocus keeps a click on a button from
    // taking focus off the window.
    for (QToolButton* b : {btnRecolher, btnFechar}) {
        b->setFixedSize(ButtonSize, ButtonSize);
        b->setIconSize(QSize(ButtonSize - 2, ButtonSize - 2));
        b->setFocusPolicy(Qt::NoFocus);
    }

    pnlTodos = new QWidget(this);
    chkTodos = new QCheckBox(core::lang().text(QStringLiteral("frmQueryBuilder"), QStringLiteral("chkTodos"),
                                               QStringLiteral("Todos os campos")),
                             pnlTodos);
    chkTodos->setObjectName(QStringLiteral("chkTodos"));
    // Only the panel is placed by layoutChildren; the check box keeps this fixed offset inside it.
    chkTodos->move(8, 4);
    chkTodos->adjustSize();

    lstCampos = new QListWidget(this);
    lstCampos->setObjectName(QStringLiteral("lstCampos"));
    lstCampos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstCampos->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows follow the order of fields, so a row index is the field index that fieldChecked
    // reports.
    for (const QString& f : fields) {
        auto* item = new QListWidgetItem(f, lstCampos);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    connect(btnFechar, &QToolButton::clicked, this, [this] {
        hide();
        emit closeRequested(this);
    });
    connect(btnRecolher, &QToolButton::clicked, this, [this] { setCollapsed(!m_collapsed); });
    connect(chkTodos, &QCheckBox::toggled, this, [this](bool on) {
        {
            // Blocking the list's signals while every item is ticked stops itemChanged from
            // emitting one fieldChecked per row; a single allFieldsChecked is sent instead.
            const QSignalBlocker block(lstCampos);
            for (int i = 0; i < lstCampos->count(); ++i)
                lstCampos->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
        // Runs after the blocker's scope ends, so the new check states are drawn.
        lstCampos->viewport()->update();
        emit allFieldsChecked(on);
    });
    connect(lstCampos, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // The row is reported as the field's index.
        emit fieldChecked(lstCampos->row(item), item->checkState() == Qt::Checked);
    });
    // Scrolling moves the field rows, so join lines anchored to them must follow.
    connect(lstCampos->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TFloatingWindow::geometryChanged);
    // Child widgets take their own presses, so a filter on each one lets a click anywhere activate
    // the window; for the list, the viewport is the widget that receives the mouse events.
    for (QWidget* w : {static_cast<QWidget*>(btnRecolher), static_cast<QWidget*>(btnFechar), pnlTodos,
                       static_cast<QWidget*>(chkTodos), lstCampos->viewport()})
        w->installEventFilter(this);

    setMinimumWidth(MinimumWidth);
    resize(InitialWidth, InitialHeight);
    layoutChildren();
}

// The collapsed height is the title plus the top and bottom border: 16 + 2 * 3 = 22. The expanded
// height is saved before shrinking and restored on expanding.
void TFloatingWindow::setCollapsed(bool collapsed) {
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    btnRecolher->setArrowType(collapsed ? Qt::UpArrow : Qt::DownArrow);
    if (collapsed) {
        m_expandedHeight = height();
        pnlTodos->hide();
        lstCampos->hide();
        resize(width(), TitleHeight + 2 * Border);
    } else {
        pnlTodos->show();
        lstCampos->show();
        resize(width(), m_expandedHeight);
    }
    emit geometryChanged();
}

void TFloatingWindow::setActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    // Only the title bar's colours depend on it, so a repaint is enough.
    update();
}

// The list starts at 3 + 16 + 24 = 43. A field's centre is clamped into the viewport, so a field
// scrolled out of view anchors at the list's top or bottom edge. When collapsed or not found, y is
// 3 + 8 = 11, the middle of the title bar. Adding geometry().top() converts to the parent's
// coordinates.
QPoint TFloatingWindow::fieldAnchor(const QString& field, bool rightEdge) const {
    const int x = rightEdge ? geometry().right() : geometry().left();
    int y = Border + TitleHeight / 2;
    if (!m_collapsed) {
        const QList<QListWidgetItem*> found = lstCampos->findItems(field, Qt::MatchExactly);
        if (!found.isEmpty()) {
            const QRect item = lstCampos->visualItemRect(found.first());
            const QRect view = lstCampos->viewport()->geometry();
            const int top = lstCampos->geometry().top() + view.top();
            y = std::clamp(top + item.center().y(), top, top + view.height() - 1);
        }
    }
    return {x, geometry().top() + y};
}

void TFloatingWindow::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    const QPalette& pal = palette();
    p.setPen(pal.color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect title(Border, Border, width() - 2 * Border, TitleHeight);
    p.fillRect(title, m_active ? pal.color(QPalette::Active, QPalette::Highlight) : pal.color(QPalette::Mid));
    p.setPen(m_active ? pal.color(QPalette::Active, QPalette::HighlightedText)
                      : pal.color(QPalette::WindowText));
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    // The text stops 2 * 12 + 8 = 32 px before the right edge, clear of the two buttons, and the
    // name is elided at the right to fit.
    const QRect text = title.adjusted(4, 0, -(2 * ButtonSize + 8), 0);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(m_tableName, Qt::ElideRight, text.width()));
}

void TFloatingWindow::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    layoutChildren();
    emit geometryChanged();
}

void TFloatingWindow::moveEvent(QMoveEvent* event) {
    QFrame::moveEvent(event);
    emit geometryChanged();
}

// Example at width 225: close goes to x = 225 - 3 - 2 - 12 = 208, y = 3 + (16 - 12) / 2 = 5, and
// collapse to 208 - 12 - 2 = 194. The list starts at 43 and fills down to the bottom border, with
// its height never below 0.
void TFloatingWindow::layoutChildren() {
    const int w = width();
    btnFechar->move(w - Border - 2 - ButtonSize, Border + (TitleHeight - ButtonSize) / 2);
    btnRecolher->move(btnFechar->x() - ButtonSize - 2, btnFechar->y());
    pnlTodos->setGeometry(Border, Border + TitleHeight, w - 2 * Border, PanelHeight);
    const int listTop = Border + TitleHeight + PanelHeight;
    lstCampos->setGeometry(Border, listTop, w - 2 * Border, std::max(0, height() - listTop - Border));
}

// Returns a bit set of Edge values. Side edges within CornerZone (16 px) of the top or bottom also
// count as corners. A collapsed window has no top or bottom edge, so it resizes only horizontally.
// Example at (1, 5) on an expanded window: Left | Top. The rest of the title bar gives Move, and
// anywhere else gives None.
int TFloatingWindow::edgesAt(const QPoint& pos) const {
    const int w = width();
    const int h = height();
    const bool nearLeft = pos.x() < Border;
    const bool nearRight = pos.x() >= w - Border;
    const bool nearTop = pos.y() < Border && !m_collapsed;
    const bool nearBottom = pos.y() >= h - Border && !m_collapsed;
    int edges = None;
    if (nearLeft || nearRight) {
        edges |= nearLeft ? Left : Right;
        if (!m_collapsed && pos.y() < CornerZone)
            edges |= Top;
        else if (!m_collapsed && pos.y() >= h - CornerZone)
            edges |= Bottom;
    } else if (nearTop || nearBottom) {
        edges |= nearTop ? Top : Bottom;
        if (pos.x() < CornerZone)
            edges |= Left;
        else if (pos.x() >= w - CornerZone)
            edges |= Right;
    } else if (pos.y() < Border + TitleHeight) {
        edges = Move;
    }
    return edges;
}

void TFloatingWindow::activate() {
    raise();
    setFocus(Qt::MouseFocusReason);
    emit activated(this);
}

void TFloatingWindow::mousePressEvent(QMouseEvent* event) {
    activate();
    // The drag is computed later from these saved values, so each move starts again from the
    // geometry at the press.
    m_dragEdges = edgesAt(event->position().toPoint());
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressGeometry = geometry();
    event->accept();
}

void TFloatingWindow::mouseMoveEvent(QMouseEvent* event) {
    // With no left button held, or a press that hit neither an edge nor the title bar, only the
    // cursor shape changes. Left with Top, or Right with Bottom, gives the falling diagonal
    // cursor.
    if (!(event->buttons() & Qt::LeftButton) || m_dragEdges == None) {
        const int edges = edgesAt(event->position().toPoint());
        if ((edges & (Left | Right)) && (edges & (Top | Bottom)))
            setCursor(((edges & Left) != 0) == ((edges & Top) != 0) ? Qt::SizeFDiagCursor
                                                                    : Qt::SizeBDiagCursor);
        else if (edges & (Left | Right))
            setCursor(Qt::SizeHorCursor);
        else if (edges & (Top | Bottom))
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        return;
    }
    const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
    QRect g = m_pressGeometry;
    if (m_dragEdges == Move) {
        g.moveTopLeft(g.topLeft() + delta);
        // The top-left corner is clamped at 0, 0, so a drag cannot push the window past the
        // parent's left or top; the right and bottom are not limited.
        g.moveTopLeft(QPoint(std::max(0, g.left()), std::max(0, g.top())));
        setGeometry(g);
        return;
    }
    // Minimum height is 3 + 16 + 24 + 6 = 49. QRect's right and bottom are inclusive, hence the +1
    // and -1. Example: a left-edge drag of +200 on a window whose right edge is 224 gives min(200,
    // 224 - 105 + 1 = 120), which keeps the width at 105.
    const int minHeight = Border + TitleHeight + PanelHeight + 2 * Border;
    if (m_dragEdges & Left)
        g.setLeft(std::min(g.left() + delta.x(), g.right() - MinimumWidth + 1));
    if (m_dragEdges & Right)
        g.setRight(std::max(g.right() + delta.x(), g.left() + MinimumWidth - 1));
    if (m_dragEdges & Top)
        g.setTop(std::min(g.top() + delta.y(), g.bottom() - minHeight + 1));
    if (m_dragEdges & Bottom)
        g.setBottom(std::max(g.bottom() + delta.y(), g.top() + minHeight - 1));
    setGeometry(g);
}

void TFloatingWindow::mouseReleaseEvent(QMouseEvent* event) {
    m_dragEdges = None;
    event->accept();
}

void TFloatingWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    // Double-clicking the title bar does nothing (no maximise).
    event->accept();
}

bool TFloatingWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress)
        activate();
    // The event passes through untouched, so the child still gets its click.
    return QFrame::eventFilter(watched, event);
}

} // namespace qm::querybuilder
