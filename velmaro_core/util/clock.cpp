#include "velmaro_core/util/clock.h"

namespace velmaro {

DateTime Clock::now() const { return DateTime::now(); }

const Clock &Clock::system() {
    static const Clock clock;
    return clock;
}

} // namespace velmaro
