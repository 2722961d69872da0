#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmaro {

class HostedBackendClient;

// The members' app's notification tokens in the hosted table "notificationTokens".
// Without a gym id getToken fails before any request.
class NotificationTokenRepository {
public:
    explicit NotificationTokenRepository(HostedBackendClient &client) : _client(client) {}

    // The token of the e-mail for this gym, or none; two tokens are an error.
    QCoro::Task<std::optional<QString>> getToken(QString email);

private:
    HostedBackendClient &_client;
};

} // namespace velmaro
