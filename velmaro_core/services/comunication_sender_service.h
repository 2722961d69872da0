#pragma once

#include "velmaro_core/models/comunication.h"
#include "velmaro_core/repositories/comunication_repository.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace velmaro {

class FirebaseNotificationService;
class HostedBackendClient;
class MailService;
class MailSession;

// Delivers a stored campaign to its recipients, one after the other, over its
// channel (e-mail or app notification; WhatsApp is not delivered here), then
// writes it back as completed with each recipient's delivery flag and the
// number reached. A campaign's e-mails share one SMTP session; once the mail
// server cannot be used at all (unreachable, silent, login refused), or an
// app campaign has no gym, the recipients left fail at once with that reason.
class ComunicationSenderService {
public:
    // Tokens and the gym's id come from the program's hosted client; mails and
    // notifications go through the program's services.
    explicit ComunicationSenderService(ComunicationRepository repository);
    ComunicationSenderService(ComunicationRepository repository, HostedBackendClient &client,
                              MailService &mail, FirebaseNotificationService &notifications);

    // Completes once the outcome is written. Fails with the write-back's
    // error, or, when nobody was reached, with the last delivery error (after
    // the write-back: the campaign is completed in the store either way).
    // The send keeps what it needs, so it may outlive this object.
    QCoro::Task<void> send(Comunication campaign);

private:
    // True when handed over, false when this channel or recipient cannot be
    // served; a failed delivery throws.
    // `session`: the campaign's SMTP session, opened at its first e-mail.
    QCoro::Task<bool> _sendToUser(const Comunication &campaign, const ComunicationUser &recipient,
                                  std::unique_ptr<MailSession> &session) const;

    ComunicationRepository _repository;
    HostedBackendClient *_client;
    MailService *_mail;
    FirebaseNotificationService *_notifications;
};

} // namespace velmaro
