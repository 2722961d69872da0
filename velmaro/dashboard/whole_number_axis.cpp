#include "velmaro/dashboard/whole_number_axis.h"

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

int WholeNumberAxis::step(int highest, int ticksWanted) {
    const int wanted = std::max(1, ticksWanted - 1);
    for (int magnitude = 1;; magnitude *= 10)
        for (int factor : {1, 2, 5})
            if (highest <= factor * magnitude * wanted) return factor * magnitude;
}

} // namespace velmaro
