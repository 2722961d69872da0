#pragma once

#include "velmaro_core/models/gym.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmaro {

class HostedBackendClient;

// The gym's profile: the row of the hosted table "gyms" whose "id" is the
// signed-in account's gymId, its columns named as the keys of Gym. Read
// after every sign-in; absent until then or when there is no such row.
class GymProfileProvider : public QObject {
    Q_OBJECT
public:
    static GymProfileProvider &instance();
    explicit GymProfileProvider(HostedBackendClient &client, QObject *parent = nullptr);

    const std::optional<Gym> &gym() const { return _gym; }

    // Reads the profile again; a failure keeps the one held and is thrown.
    QCoro::Task<void> reload();

signals:
    void changed();

private:
    HostedBackendClient &_client;
    std::optional<Gym> _gym;
};

} // namespace velmaro
