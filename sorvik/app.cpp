#include "sorvik/app.h"

#include "sorvik/backend_service.h"
#include "sorvik/main_screen.h"
#include "sorvik/sound_alerts_service.h"
#include "sorvik/window_manager.h"
#include "ui_kit/initialize.h"
#include "velmaro_core/preferences/secure_storage.h"

#include <QLocale>

namespace sorvik {

std::unique_ptr<MainScreen> App::start(const QStringList &) {
    // Light only; dates are written in Italian where they are shown.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    uikit::ThemeData theme = uikit::lightSlate();
    theme.radius = 8;
    uikit::initialize(theme);

    velmaro::setSecureStorage(std::make_unique<velmaro::SecureStorage>());
    velmaro::secureStorage()._reloadFromFile();
    BackendService::instance().init();

    auto screen = std::make_unique<MainScreen>();
    WindowManager::attach(screen.get());
    // The alerts start with the first entry shown, and nobody waits for them.
    QObject::connect(screen.get(), &MainScreen::entryShown,
                     [](const velmaro::Entry &entry, const velmaro::Subscription &subscription,
                        const velmaro::User &user) {
                         SoundAlertsService::instance().playEntry(entry, subscription, user);
                     });
    return screen;
}

} // namespace sorvik

extern "C" Q_DECL_EXPORT QWidget *sorvik_app_main(const QStringList &arguments) {
    return sorvik::App::start(arguments).release();
}
