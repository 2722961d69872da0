#include "velmaro/frame/sync_button_provider.h"

#include "velmaro_core/hosted/hosted_backend_client.h"
#include "velmaro_core/services/fendra_service.h"
#include "velmaro_core/services/sync_in_app_service.h"
#include "velmaro_core/util/errors.h"

namespace velmaro {

SyncButtonProvider::SyncButtonProvider(SyncInAppService *inApp, FendraService *fendra,
                                       QObject *parent)
    : QObject(parent), _inApp(inApp), _fendra(fendra) {}

bool SyncButtonProvider::isSyncInAppEnable() const {
    return _inApp && _inApp->hasSavedCredentials() && _inApp->syncInApp().typed<bool>();
}

bool SyncButtonProvider::isFendraEnable() const {
    return _fendra && _fendra->hasSavedCredentials() && _fendra->syncInFendra().typed<bool>();
}

QList<SyncStep> SyncButtonProvider::steps() const {
    QList<SyncStep> steps;
    if (isSyncInAppEnable()) {
        SyncInAppService *inApp = _inApp;
        steps.push_back({QStringLiteral("Sync in app"), QStringLiteral("Sync in app ok"),
                         QStringLiteral("Errore sync in app"),
                         [inApp]() -> QCoro::Task<void> { co_await inApp->sync(); }});
    }
    if (isFendraEnable()) {
        FendraService *fendra = _fendra;
        steps.push_back({QStringLiteral("Sync Fendra"), std::nullopt,
                         QStringLiteral("Errore sync Fendra"), [fendra]() -> QCoro::Task<void> {
                             const FendraSyncResult result = co_await fendra->sync();
                             if (!result.success) throw Exception(result.message);
                         }});
    }
    return steps;
}

SyncButtonProvider &syncButtonProvider() {
    // Lives for the whole run, as the two services do. Made with the main
    // window, after start-up; a program without the hosted client has no
    // in-app sync to run.
    static auto *provider = new SyncButtonProvider(
        HostedBackendClient::isInitialized() ? &SyncInAppService::instance() : nullptr,
        &FendraService::instance());
    return *provider;
}

} // namespace velmaro
