/*
 * Pushes a wait override cursor on construction and pops it on destruction.
 */
#include "widgets/BusyCursor.h"

#include <QApplication>

namespace qm::widgets {

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace qm::widgets
