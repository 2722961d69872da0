#pragma once

#include <QString>

namespace sorvik {

// The time the clock shows, copied from the local time at every tick.
struct ClockModel {
    int hour = 0;   // 0-23
    int minute = 0; // 0-59
    int second = 0; // 0-59
    bool is24HourFormat = true;
};

// Two digits: "07" for 7, "10" for 10.
QString hTOhh_24hTrue(int n);

} // namespace sorvik
