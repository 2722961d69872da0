#include "velmaro_core/services/gym_profile_provider.h"

#include "velmaro_core/hosted/hosted_backend_client.h"

#include <QPointer>

namespace velmaro {

GymProfileProvider &GymProfileProvider::instance() {
    static GymProfileProvider *provider = new GymProfileProvider(HostedBackendClient::instance());
    return *provider;
}

GymProfileProvider::GymProfileProvider(HostedBackendClient &client, QObject *parent)
    : QObject(parent), _client(client) {}

QCoro::Task<void> GymProfileProvider::reload() {
    QPointer<GymProfileProvider> self(this);
    const QString gymId = _client.gymId();
    const auto row = co_await _client.from(QStringLiteral("gyms"))
                         .select()
                         .eq(QStringLiteral("id"), gymId)
                         .maybeSingle();
    if (!self) co_return;
    std::optional<Gym> gym;
    if (row) gym = Gym::fromJson(gymId, *row);
    const bool same =
        gym.has_value() == _gym.has_value() && (!gym || gym->toJson() == _gym->toJson());
    _gym = std::move(gym);
    if (!same) emit changed();
}

} // namespace velmaro
