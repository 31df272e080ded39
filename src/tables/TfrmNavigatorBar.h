#pragma once

#include <QToolBar>

class QAbstractItemView;

namespace qm::tables {

// The navigator of a grid over an in-memory list: moves the current row, starts and ends the cell
// edit, and asks its window to add and delete rows (the window decides what that means). Post takes
// the open cell editor's value; cancel drops it.
class TfrmNavigatorBar : public QToolBar {
    Q_OBJECT
public:
    enum Button {
        First = 1,
        Prior = 2,
        Next = 4,
        Last = 8,
        Insert = 16,
        Delete = 32,
        Edit = 64,
        Post = 128,
        Cancel = 256
    };
    TfrmNavigatorBar(QAbstractItemView* view, int buttons, QWidget* parent = nullptr);

    // Takes or drops the value of the cell editor that is open, if any.
    void post();
    void cancel();

signals:
    void insertRequested();
    void deleteRequested();

private:
    void moveTo(int row);
    QWidget* openEditor() const;
    QAbstractItemView* m_view;
};

} // namespace qm::tables
