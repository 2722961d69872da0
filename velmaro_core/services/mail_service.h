#pragma once

#include "velmaro_core/preferences/preference.h"
#include "velmaro_core/util/clock.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace velmaro {

// The SMTP server that campaign e-mails go through: its settings (the
// settings section writes host, user name, sender address and SSL through
// the preferences, plain) and the sending of one plain-text e-mail.
class MailService {
public:
    static MailService &instance();
    explicit MailService(SecureStorage &storage, const Clock &clock = Clock::system());

    Preference &host() { return _host; }
    Preference &port() { return _port; }
    Preference &username() { return _username; }
    Preference &password() { return _password; }
    Preference &fromAddress() { return _fromAddress; }
    Preference &useSsl() { return _useSsl; }

    void setPort(int port);
    // Stored encrypted.
    void setPassword(const QString &password);

    // Host, user name, password and sender address are all non-empty (none is
    // empty); port and SSL are not looked at.
    bool hasSavedCredentials() const;

    // Sends one e-mail to one recipient over its own connection and completes
    // when the server has accepted it. SSL on: TLS from the first byte; off:
    // STARTTLS, which the server must offer. Either way the server's
    // certificate is verified (against the system's authorities and those
    // named in the installation settings) and the login never travels in the
    // clear. Fails with Exception: "Server mail non configurato" when
    // hasSavedCredentials() is false, "Invio email fallito: " followed by the
    // server's refusals joined with ", ", or the transfer's own error text.
    QCoro::Task<void> sendMail(QString body, QString subject, QString recipient);

private:
    static MailService *_privateConstructor();

    Preference _host;
    Preference _port;
    Preference _username;
    Preference _password;
    Preference _fromAddress;
    Preference _useSsl;
    const Clock &_clock;
};

} // namespace velmaro
