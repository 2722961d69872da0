#pragma once

#include <QStringList>
#include <QWidget>

// The application library's entry point, called by the runner: runs the start
// steps and returns the top-level window, not shown yet, or null when the
// program cannot start (the reason is on the console). Without its
// installation settings it returns a window that says why and goes no further.
extern "C" Q_DECL_EXPORT QWidget *velmaro_app_main(const QStringList &arguments);

namespace velmaro {

// The program's start, step by step; each step completes before the next.
class Main {
public:
    static QWidget *main(const QStringList &arguments);

    // The preferences file, then the local backend's address from it.
    static void _initPreferences();
    // The program's one hosted backend client.
    static void initializeHostedBackend();
    static void readPackageInfo();
    static void listCameras();
    // The root window with the splash screen, which goes on by itself.
    static QWidget *showApp();
    // The root window on the failure view, the reason in the error toast.
    static QWidget *showStartupError(const QString &problem);
};

} // namespace velmaro
