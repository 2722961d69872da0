#include "velmaro_core/services/mail_service.h"

namespace velmaro {

using K = PreferencesKeys;

MailService *MailService::_privateConstructor() { return new MailService(secureStorage()); }

MailService &MailService::instance() {
    static MailService *service = _privateConstructor(); // lives for the whole run
    return *service;
}

MailService::MailService(SecureStorage &storage)
    : _host(K::mailServerHost, storage), _port(K::mailServerPort, storage),
      _username(K::mailServerUsername, storage), _password(K::mailServerPassword, storage),
      _fromAddress(K::mailServerFromAddress, storage), _useSsl(K::mailServerUseSsl, storage) {}

void MailService::setPort(int port) { _port.write(port, false); }

void MailService::setPassword(const QString &password) { _password.write(password, true); }

bool MailService::hasSavedCredentials() const {
    for (const Preference *p : {&_host, &_username, &_password, &_fromAddress})
        if (p->as<QString>().value_or(QString()).isEmpty()) return false;
    return true;
}

} // namespace velmaro
