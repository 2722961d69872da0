#include "velmaro_core/repositories/sync_repository.h"

#include "velmaro_core/local/api_service.h"
#include "velmaro_core/platform/installation_settings.h"

namespace velmaro {

QCoro::Task<void> SyncRepository::init() {
    const auto &settings = InstallationSettings::current();
    Json body = Json::object();
    body["supabaseUrl"] = settings.hostedUrl.toStdString();
    body["supabaseAnonKey"] = settings.hostedAnonKey.toStdString();
    co_await ApiService::instance().post(QStringLiteral("/sync/init"), body);
}

QCoro::Task<void> SyncRepository::sync(QString email, QString gymId, QString password) {
    Json body = Json::object();
    body["gymId"] = gymId.toStdString();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    co_await ApiService::instance().post(QStringLiteral("/sync"), body);
}

} // namespace velmaro
