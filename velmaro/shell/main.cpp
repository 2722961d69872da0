#include "velmaro/shell/main.h"

#include "ui_kit/initialize.h"
#include "velmaro/frame/navigation_provider.h"
#include "velmaro/frame/package_info.h"
#include "velmaro/frame/system_cameras.h"
#include "velmaro/frame/theme_provider.h"
#include "velmaro/frame/ui_utils.h"
#include "velmaro/shell/app.h"
#include "velmaro/shell/navigation_scaffold.h"
#include "velmaro/shell/splash_screen.h"
#include "velmaro_core/hosted/hosted_backend_client.h"
#include "velmaro_core/local/local_http_client.h"
#include "velmaro_core/platform/installation_settings.h"
#include "velmaro_core/preferences/backend_preferences_manager.h"
#include "velmaro_core/preferences/secure_storage.h"
#include "velmaro_core/util/errors.h"
#include "velmaro_core/util/start_trace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMediaDevices>
#include <QPointer>
#include <QtDebug>

QWidget *velmaro_app_main(const QStringList &arguments) { return velmaro::Main::main(arguments); }

namespace velmaro {

namespace {
QElapsedTimer &sinceStart() {
    static QElapsedTimer timer;
    return timer;
}

// Writes one console line when the main window has drawn its first frame.
class FirstFrame : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            qInfo().noquote() << "velmaro: main window shown after" << sinceStart().elapsed()
                              << "ms";
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};
} // namespace

QWidget *Main::main(const QStringList &) {
    sinceStart().start();
    try {
        // Without installation.ini or its pass phrase neither the preferences
        // nor the local services can be reached: the start stops on a screen
        // that says why.
        if (const QString problem = InstallationSettings::current().startupError();
            !problem.isEmpty()) {
            qCritical().noquote() << "velmaro:" << problem;
            return showStartupError(problem);
        }
        _initPreferences();
        startTrace::step("preferences read");
        initializeHostedBackend();
        readPackageInfo();
        startTrace::step("hosted backend set up");
        listCameras();
        startTrace::step("cameras listed");
        return showApp();
    } catch (const std::exception &e) {
        // The start stops before the window is shown.
        qCritical().noquote() << "velmaro: the program cannot start:" << errorText(e);
        return nullptr;
    }
}

void Main::_initPreferences() {
    setSecureStorage(std::make_unique<SecureStorage>());
    secureStorage()._reloadFromFile();
    BackendPreferencesManager::instance().init();
}

void Main::initializeHostedBackend() {
    const InstallationSettings &settings = InstallationSettings::current();
    HostedBackendConfig config;
    config.url = settings.hostedUrl;
    config.anonKey = settings.hostedAnonKey;
    HostedBackendClient::initialize(std::move(config), LocalHttpClient::programManager());
}

void Main::readPackageInfo() {
    // "2.7.0+1" reads 2.7.0.
    packageInfo().version = QCoreApplication::applicationVersion().section(u'+', 0, 0);
}

void Main::listCameras() { systemCameras() = QMediaDevices::videoInputs(); }

QWidget *Main::showStartupError(const QString &problem) {
    readPackageInfo();
    uikit::initialize(themeProvider().theme());
    auto *app = new App;
    app->setHome(SplashScreen::stopped());
    UiUtils::showDestructiveToast(problem, UiUtils::lastingToastDuration);
    return app;
}

QWidget *Main::showApp() {
    uikit::initialize(themeProvider().theme());
    startTrace::step("kit and theme ready");
    navigationProvider().setDestinations(NavigationScaffold::destinations());
    auto *app = new App;
    QPointer<App> root(app);
    app->setHome(new SplashScreen(SplashSteps::program([root] {
        if (!root) return;
        startTrace::step("splash steps done");
        auto *scaffold = new NavigationScaffold;
        scaffold->installEventFilter(new FirstFrame(scaffold));
        root->setHome(scaffold);
        startTrace::step("main window made");
    })));
    return app;
}

} // namespace velmaro
