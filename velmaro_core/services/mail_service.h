#pragma once

#include "velmaro_core/preferences/preference.h"

namespace velmaro {

// The SMTP server that campaign e-mails go through. This is its settings side;
// the settings section writes host, user name, sender address and SSL through
// the preferences (plain).
class MailService {
public:
    static MailService &instance();
    explicit MailService(SecureStorage &storage);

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

private:
    static MailService *_privateConstructor();

    Preference _host;
    Preference _port;
    Preference _username;
    Preference _password;
    Preference _fromAddress;
    Preference _useSsl;
};

} // namespace velmaro
