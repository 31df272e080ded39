#include "shell/ChildPlacement.h"

#include <algorithm>

namespace qm::shell {

QRect placeChildWindow(const QSize& area, const QSize& wanted, int openWindows, int step) {
    if (!area.isValid() || area.isEmpty())
        return {QPoint(0, 0), wanted};
    const QSize size = wanted.boundedTo(area);
    // How many steps fit before the window's far edge would leave the area.
    const int room = std::min((area.width() - size.width()) / step, (area.height() - size.height()) / step);
    const int place = room > 0 ? std::max(0, openWindows) % (room + 1) : 0;
    return {QPoint(place * step, place * step), size};
}

} // namespace qm::shell
