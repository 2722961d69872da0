#pragma once

#include <chrono>
#include <functional>

namespace uikit {

// The timer that dismisses the toast on screen. Tests hand the host one that
// they fire by hand.
class DismissTimer {
public:
    virtual ~DismissTimer() = default;
    virtual void start(std::chrono::milliseconds after, std::function<void()> fire) = 0;
    virtual void stop() = 0;
};

} // namespace uikit
