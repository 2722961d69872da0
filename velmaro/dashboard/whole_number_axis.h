#pragma once

#include <QValueAxis>

namespace velmaro {

// A count axis from 0: ticks on whole numbers only (1, 2, 5, 10, 20, ...
// apart, about as many as wanted), labels padded to two digits (05).
class WholeNumberAxis : public QValueAxis {
    Q_OBJECT
public:
    WholeNumberAxis(int highest, int ticksWanted, QObject *parent = nullptr);

    // The distance between ticks for counts up to highest.
    static int step(int highest, int ticksWanted);

    // Raises the top, on a tick, until `pixels` stay free above the highest
    // value on a plot `plotHeight` pixels tall (room for the value written
    // over the tallest bar).
    void keepRoomAbove(int highest, qreal pixels, qreal plotHeight);
};

} // namespace velmaro
