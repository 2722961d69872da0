#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace velmaro {

class HostedBackendClient;

// Sends the members' app notifications through the hosted server function
// "send-notification". Holds nothing but the client it calls.
class FirebaseNotificationService {
public:
    // On the program's hosted client.
    static FirebaseNotificationService &instance();
    explicit FirebaseNotificationService(HostedBackendClient &client) : _client(client) {}

    // Completes when the function answers 200; any other answer fails with
    // "Invio notifica fallito: " followed by the answer's data, and a call that
    // got no answer with the same words followed by the call's own error.
    QCoro::Task<void> sendNotificationToUser(QString body, QString email, QString gymId,
                                             QString title);

private:
    HostedBackendClient &_client;
};

} // namespace velmaro
