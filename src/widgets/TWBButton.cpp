/*
 * Window-bar items: a checkable action tied to one window that, when triggered, checks itself and
 * emits activateForm, and separators that carry a database identifier in their data.
 */
#include "widgets/TWBButton.h"

namespace qm::widgets {

TWBButton::TWBButton(const QIcon& icon, const QString& caption, QWidget* form, int32_t databaseId, int tag,
                     QObject* parent)
    : QAction(icon, caption, parent), m_form(form), m_databaseId(databaseId), m_tag(tag) {
    setCheckable(true);
    setObjectName(QStringLiteral("wbButton_%1").arg(tag));
    connect(this, &QAction::triggered, this, [this] {
        setChecked(true);
        emit activateForm(m_form);
    });
}

void TWBButton::click() {
    trigger();
}

int windowBarTag(const QAction* item) {
    if (auto* b = qobject_cast<const TWBButton*>(item))
        return b->tag();
    // Items that are not buttons, such as separators made by makeWindowBarSeparator, give the
    // integer stored in their data.
    return item->data().toInt();
}

QAction* makeWindowBarSeparator(int32_t databaseId, QObject* parent) {
    auto* s = new QAction(parent);
    s->setSeparator(true);
    s->setData(int(databaseId));
    return s;
}

} // namespace qm::widgets
