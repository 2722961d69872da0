#include "velmaro_core/services/firebase_notification_service.h"

#include "velmaro_core/hosted/hosted_backend_client.h"

namespace velmaro {

FirebaseNotificationService &FirebaseNotificationService::instance() {
    static FirebaseNotificationService service(HostedBackendClient::instance());
    return service;
}

QCoro::Task<void> FirebaseNotificationService::sendNotificationToUser(QString body, QString email,
                                                                      QString gymId,
                                                                      QString title) {
    const QString failed = QStringLiteral("Invio notifica fallito: ");
    Json request = Json::object();
    request["email"] = json::value(email);
    request["gymId"] = json::value(gymId);
    request["title"] = json::value(title);
    request["body"] = json::value(body);
    HostedFunctionResponse answer;
    try {
        answer = co_await _client.invoke(QStringLiteral("send-notification"), request);
    } catch (const Exception &e) {
        throw Exception(failed + e.message());
    }
    if (answer.status != 200) throw Exception(failed + json::textForm(answer.data));
}

} // namespace velmaro
