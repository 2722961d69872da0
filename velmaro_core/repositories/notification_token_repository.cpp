#include "velmaro_core/repositories/notification_token_repository.h"

#include "velmaro_core/hosted/hosted_backend_client.h"

namespace velmaro {

QCoro::Task<std::optional<QString>> NotificationTokenRepository::getToken(QString email) {
    const auto row = co_await _client.from(QStringLiteral("notificationTokens"))
                         .select(QStringLiteral("token"))
                         .eq(QStringLiteral("email"), email)
                         .eq(QStringLiteral("gymId"), _client.requireGymId())
                         .maybeSingle();
    if (!row) co_return std::nullopt;
    co_return json::optional<QString>(*row, "token");
}

} // namespace velmaro
