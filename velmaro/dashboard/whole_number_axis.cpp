#include "velmaro/dashboard/whole_number_axis.h"

#include <cmath>

namespace velmaro {

WholeNumberAxis::WholeNumberAxis(int highest, int ticksWanted, QObject *parent)
    : QValueAxis(parent) {
    const int interval = step(highest, ticksWanted);
    // Room above the highest value, on a tick.
    const int top = std::max(1, (highest / interval + 1) * interval);
    setRange(0, top);
    setTickType(QValueAxis::TicksDynamic);
    setTickAnchor(0);
    setTickInterval(interval);
    setLabelFormat(QStringLiteral("%02d"));
}

void WholeNumberAxis::keepRoomAbove(int highest, qreal pixels, qreal plotHeight) {
    const int interval = std::max(1, int(tickInterval()));
    int top = std::max(1, (highest / interval + 1) * interval);
    if (highest > 0 && plotHeight > pixels) {
        // highest sits at plotHeight * highest / top from the bottom.
        const double needed = highest * plotHeight / (plotHeight - pixels);
        top = std::max(top, int(std::ceil(needed / interval)) * interval);
    }
    if (top != int(max())) setRange(0, top);
}

int WholeNumberAxis::step(int highest, int ticksWanted) {
    const int wanted = std::max(1, ticksWanted - 1);
    for (int magnitude = 1;; magnitude *= 10)
        for (int factor : {1, 2, 5})
            if (highest <= factor * magnitude * wanted) return factor * magnitude;
}

} // namespace velmaro
