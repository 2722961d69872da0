#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

namespace sorvik {

// One display as the window manager lists it.
struct Display {
    QString id;
    QSize size;
    // The top-left corner of its visible area; absent reads as 0.
    std::optional<int> visibleX;
    std::optional<int> visibleY;
};

// Where the monitor's window goes: full screen at the centre of an entrance
// display, or maximised on the primary one.
struct Placement {
    bool onSecondary = false;
    // Top-left corner of the 800 x 600 window centred on the chosen display.
    QPoint position;
    bool operator==(const Placement &) const = default;
};

inline constexpr QSize windowSize{800, 600};

// The first listed display whose id differs from the primary's; the primary
// display when there is none.
Placement placementFor(const QList<Display> &displays, const Display &primary);

} // namespace sorvik
