#pragma once

#include <QFrame>
#include <QPoint>
#include <QRect>

class QCheckBox;
class QListWidget;
class QToolButton;

namespace qm::querybuilder {

// A table on the query builder's work area: a small window with a title bar (the table name, a
// collapse and a close button) that moves it, edges and corners that resize it, the check box "Todos
// os campos" and the table's fields with check boxes.
class TFloatingWindow : public QFrame {
    Q_OBJECT
public:
    static constexpr int InitialWidth = 225;
    static constexpr int InitialHeight = 145;
    static constexpr int TitleHeight = 16;
    static constexpr int ButtonSize = 12;
    static constexpr int PanelHeight = 24;
    static constexpr int MinimumWidth = 105;
    static constexpr int CornerZone = 16;

    TFloatingWindow(const QString& tableName, const QStringList& fields, QWidget* parent = nullptr);

    const QString& tableName() const { return m_tableName; }
    QListWidget* fieldList() const { return lstCampos; }
    QCheckBox* allFields() const { return chkTodos; }
    QToolButton* closeButton() const { return btnFechar; }
    QToolButton* collapseButton() const { return btnRecolher; }

    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    // Where a join line to a field ends, in the parent's coordinates: on the window's left or right
    // edge at the field's row (kept inside the visible list; the title bar when collapsed or unknown).
    QPoint fieldAnchor(const QString& field, bool rightEdge) const;

signals:
    // The close button was pressed; the window is hidden.
    void closeRequested(qm::querybuilder::TFloatingWindow* window);
    void fieldChecked(int field, bool checked);
    void allFieldsChecked(bool checked);
    // Moved, resized, collapsed or its list scrolled: join lines must follow.
    void geometryChanged();
    // A mouse button was pressed on it: it has the focus and is in front.
    void activated(qm::querybuilder::TFloatingWindow* window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Edge { None = 0, Left = 1, Right = 2, Top = 4, Bottom = 8, Move = 16 };
    int edgesAt(const QPoint& pos) const;
    void layoutChildren();
    void activate();

    QString m_tableName;
    QToolButton* btnFechar;
    QToolButton* btnRecolher;
    QWidget* pnlTodos;
    QCheckBox* chkTodos;
    QListWidget* lstCampos;
    bool m_collapsed = false;
    bool m_active = false;
    int m_expandedHeight = InitialHeight;
    int m_dragEdges = None;
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
};

} // namespace qm::querybuilder
