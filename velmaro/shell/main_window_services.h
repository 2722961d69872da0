#pragma once

#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

namespace velmaro {

class NavigationProvider;
class NewSaleProvider;
class ProcessRunner;
class SyncButtonProvider;

// What the main window works with: the program's own state holders and
// services by default (program()), a test's otherwise.
struct MainWindowServices {
    NavigationProvider *navigation = nullptr;
    NewSaleProvider *newSale = nullptr;
    // The sync button's steps; without it the button has none and is disabled.
    SyncButtonProvider *syncButton = nullptr;
    // Starts the entrance monitor.
    ProcessRunner *processes = nullptr;
    // Opens the new-sale wizard at a step: 0 the member, 1 the cart.
    std::function<void(int step)> openSaleSheet;
    // The update button, built anew at every rebuild of the menu column.
    std::function<QWidget *()> updateButton;
    std::function<bool()> backupOnClose;
    std::function<QCoro::Task<void>()> backup;
    // How long closing waits for the close-time backup.
    std::chrono::milliseconds closeBackupLimit{5000};

    static MainWindowServices program();
};

} // namespace velmaro
