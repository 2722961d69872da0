#pragma once

#include "velmaro_core/util/date_time.h"

namespace velmaro {

// The one source of "now". Services take a Clock so tests can pin the time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const;

    // The program-wide clock (the system clock unless a test replaced it).
    static const Clock &system();
};

class FixedClock : public Clock {
public:
    explicit FixedClock(DateTime at) : _at(at) {}
    DateTime now() const override { return _at; }
    void set(DateTime at) { _at = at; }
    void advanceSecs(qint64 s) { _at = _at.addSecs(s); }

private:
    DateTime _at;
};

} // namespace velmaro
