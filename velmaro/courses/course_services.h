#pragma once

#include "velmaro_core/util/clock.h"

namespace velmaro {

class HostedBackendClient;
class OpenFileDialog;
class UsersListProvider;

// What the courses page and its course sheet work with: the program's own by
// default (program()), a test's otherwise.
struct CourseServices {
    // Picks the course picture.
    OpenFileDialog *files = nullptr;
    // Today for the boards, and the time a new shift starts.
    const Clock *clock = &Clock::system();
    // The bookings tab: the hosted backend (none before it is set up) and the
    // members whose names the bookings show.
    HostedBackendClient *hosted = nullptr;
    UsersListProvider *users = nullptr;

    static CourseServices program();
};

} // namespace velmaro
