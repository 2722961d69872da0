#include "tests/support/env.h"

#include <cstdlib>
#include <ctime>

namespace testsupport {

void pinTestEnvironment() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "Europe/Rome", 0);
    setenv("LC_ALL", "C.UTF-8", 0);
    tzset();
}

} // namespace testsupport
