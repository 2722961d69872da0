#include "velmaro_core/services/comunication_sender_service.h"

#include "velmaro_core/hosted/hosted_backend_client.h"
#include "velmaro_core/repositories/notification_token_repository.h"
#include "velmaro_core/services/firebase_notification_service.h"
#include "velmaro_core/services/mail_service.h"

#include <exception>

namespace velmaro {

ComunicationSenderService::ComunicationSenderService(ComunicationRepository repository)
    : ComunicationSenderService(repository, HostedBackendClient::instance(),
                                MailService::instance(), FirebaseNotificationService::instance()) {}

ComunicationSenderService::ComunicationSenderService(ComunicationRepository repository,
                                                     HostedBackendClient &client, MailService &mail,
                                                     FirebaseNotificationService &notifications)
    : _repository(repository), _client(&client), _mail(&mail), _notifications(&notifications) {}

QCoro::Task<void> ComunicationSenderService::send(Comunication campaign) {
    // Nobody awaits a send: it must not depend on the object that started it.
    ComunicationSenderService self = *this;
    std::vector<ComunicationUser> outcomes;
    int success = 0;
    std::exception_ptr lastError;
    // Set once nothing more can be delivered: every recipient left fails with it.
    std::exception_ptr unavailable;
    if (campaign.type == ComunicationChannel::app && !campaign.users.empty()) {
        try {
            self._client->requireGymId();
        } catch (...) {
            unavailable = std::current_exception();
        }
    }
    std::unique_ptr<MailSession> session;
    for (const ComunicationUser &r : campaign.users) {
        bool delivered = false;
        if (unavailable) {
            lastError = unavailable;
        } else {
            try {
                delivered = co_await self._sendToUser(campaign, r, session);
            } catch (const MailServerUnavailable &) {
                lastError = unavailable = std::current_exception();
            } catch (...) {
                lastError = std::current_exception();
            }
        }
        if (delivered) ++success;
        outcomes.push_back(ComunicationUser{r.name, r.surname, r.email, r.phone, delivered});
    }
    session.reset(); // QUIT now, not after the write-back

    Comunication done;
    done.id = campaign.id;
    done.name = campaign.name;
    done.description = campaign.description;
    done.attachmentUrl = campaign.attachmentUrl;
    done.type = campaign.type;
    done.users = std::move(outcomes);
    done.status = ComunicationStatus::completed;
    done.success = success;
    done.scheduledAt = std::nullopt;
    co_await self._repository.update(std::move(done));

    if (success == 0 && !campaign.users.empty() && lastError) std::rethrow_exception(lastError);
}

QCoro::Task<bool>
ComunicationSenderService::_sendToUser(const Comunication &campaign,
                                       const ComunicationUser &recipient,
                                       std::unique_ptr<MailSession> &session) const {
    const QString email = recipient.email.value_or(QString());
    const QString body = campaign.description.value_or(QString());
    switch (campaign.type) {
    case ComunicationChannel::app: {
        if (email.isEmpty()) co_return false;
        const std::optional<QString> token =
            co_await NotificationTokenRepository(*_client).getToken(email);
        if (!token) co_return false;
        // The function finds the token itself; it is not passed on.
        co_await _notifications->sendNotificationToUser(body, email, _client->gymId(),
                                                        campaign.name);
        co_return true;
    }
    case ComunicationChannel::email:
        if (email.isEmpty()) co_return false;
        if (!session) session = _mail->openSession();
        co_await session->send(body, campaign.name, email);
        co_return true;
    case ComunicationChannel::whatsapp:
        co_return false;
    }
    co_return false;
}

} // namespace velmaro
