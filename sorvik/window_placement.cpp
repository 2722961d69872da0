#include "sorvik/window_placement.h"

namespace sorvik {

Placement placementFor(const QList<Display> &displays, const Display &primary) {
    if (displays.size() < 2) return {};
    for (const Display &d : displays) {
        if (d.id == primary.id) continue;
        return {true,
                QPoint(d.visibleX.value_or(0) + d.size.width() / 2 - windowSize.width() / 2,
                       d.visibleY.value_or(0) + d.size.height() / 2 - windowSize.height() / 2)};
    }
    return {};
}

} // namespace sorvik
