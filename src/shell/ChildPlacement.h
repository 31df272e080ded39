#pragma once

#include <QRect>
#include <QSize>

namespace qm::shell {

// Where a new child window goes in the child windows' area: at the size it wants (never larger than the
// area), as the next step of a cascade from the top left corner, one title bar lower and further right
// than the window opened before it, so that every window's title and tool bar stay in sight. A window
// that would leave the area starts the cascade over at the top left.
// area: the area's size; openWindows: how many windows are open before this one.
QRect placeChildWindow(const QSize& area, const QSize& wanted, int openWindows, int step = 26);

} // namespace qm::shell
