#include "sorvik/app.h"

#include "sorvik/backend_service.h"
#include "sorvik/main_screen.h"
#include "sorvik/sound_alerts_service.h"
#include "sorvik/ui_utils.h"
#include "sorvik/window_manager.h"
#include "ui_kit/initialize.h"
#include "velmaro_core/platform/installation_settings.h"
#include "velmaro_core/preferences/secure_storage.h"

#include <QDebug>
#include <QLocale>

namespace sorvik {

std::unique_ptr<MainScreen> App::start(const QStringList &) {
    // Light only; dates are written in Italian where they are shown.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    uikit::ThemeData theme = uikit::lightSlate();
    theme.radius = 8;
    uikit::initialize(theme);

    // Without installation.ini or its pass phrase the monitor can neither read
    // the stored address nor trust the local backend: it says why, on the
    // console and on its screen, and waits for no entry.
    const QString problem = velmaro::InstallationSettings::current().startupError();
    if (!problem.isEmpty()) qCritical().noquote() << "sorvik:" << problem;

    velmaro::setSecureStorage(std::make_unique<velmaro::SecureStorage>());
    velmaro::secureStorage()._reloadFromFile();
    BackendService::instance().init();

    // The player is made now: its media backend takes some 60 ms to load,
    // which the first entry would otherwise wait for before its result shows.
    SoundAlertsService &alerts = SoundAlertsService::instance();

    MainScreen::Options options;
    options.listen = problem.isEmpty();
    // A test of the real window keeps the result dialog open for as long as
    // it needs to look at it (in milliseconds), rather than racing 4 seconds.
    if (const int hold = qEnvironmentVariableIntValue("SORVIK_TEST_RESULT_MS"); hold > 0)
        options.closeDelay = std::chrono::milliseconds(hold);
    auto screen = std::make_unique<MainScreen>(options);
    if (!problem.isEmpty()) UiUtils::showLastingDestructiveToast(problem);
    WindowManager::attach(screen.get());
    // The alerts start with the first entry shown, and nobody waits for them.
    QObject::connect(screen.get(), &MainScreen::entryShown,
                     [&alerts](const velmaro::Entry &entry, const velmaro::Subscription &,
                               const velmaro::User &, const velmaro::ValidationResult &validation) {
                         alerts.playEntry(entry, validation);
                     });
    return screen;
}

} // namespace sorvik

extern "C" Q_DECL_EXPORT QWidget *sorvik_app_main(const QStringList &arguments) {
    return sorvik::App::start(arguments).release();
}
