#ifndef RUNNER_INITIAL_WINDOW_H
#define RUNNER_INITIAL_WINDOW_H

// Where the top-level window first stands, in pixels at 96 DPI; each system
// scales it by the DPI of the monitor it lands on. Free of Qt.
namespace runner {

struct InitialWindow {
    static constexpr int x = 10;
    static constexpr int y = 10;
    static constexpr int width = 1280;
    static constexpr int height = 720;
};

} // namespace runner

#endif
