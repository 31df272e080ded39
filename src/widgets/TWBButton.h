#pragma once

#include <QAction>
#include <QPointer>
#include <QWidget>
#include <cstdint>

namespace qm::widgets {

// A button of the window bar: stands for one child window (Form) of one database (DatabaseId); its tag
// is the window's handle, by which the window finds its own button. It is a check item of an
// exclusive group: clicking it checks it and brings Form to the front.
class TWBButton : public QAction {
    Q_OBJECT
public:
    TWBButton(const QIcon& icon, const QString& caption, QWidget* form, int32_t databaseId, int tag,
              QObject* parent = nullptr);

    QWidget* Form() const { return m_form; }
    int32_t DatabaseId() const { return m_databaseId; }
    int tag() const { return m_tag; }

    // Checks the button and brings its window forward (what a click does).
    void click();

signals:
    void activateForm(QWidget* form);

private:
    QPointer<QWidget> m_form;
    int32_t m_databaseId;
    int m_tag;
};

// The tag of a window-bar item: a button's window handle, a separator's database identifier.
int windowBarTag(const QAction* item);
QAction* makeWindowBarSeparator(int32_t databaseId, QObject* parent);

} // namespace qm::widgets
