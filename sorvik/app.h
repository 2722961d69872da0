#pragma once

#include <QStringList>

#include <memory>

class QWidget;

namespace sorvik {

class MainScreen;

// The monitor's start: the kit in its light slate theme, the shared
// preferences file, the backend's address, then the main screen, which
// places itself on the entrance display once shown. Without its installation
// settings it shows the reason in its toast and listens for no entry.
class App {
public:
    static std::unique_ptr<MainScreen> start(const QStringList &arguments);
};

} // namespace sorvik
