#pragma once

#include "standin/lib/certificates.h"
#include "standin/lib/https_server.h"

#include "velmaro_core/util/json.h"

#include <QString>

#include <functional>

// Certificates and small helpers for every test that talks to the local
// services (backend and backup) over TLS.
namespace testsupport {

// Made once per test program with openssl: the local services' own
// certificate (the one the installation settings name) and a foreign one.
const standin::CertificateFiles &trustedCertificate();
const standin::CertificateFiles &foreignCertificate();

// Points the installation settings at the trusted certificate.
void trustLocalCertificate();

// Trusts the trusted certificate and points ApiService at 127.0.0.1:port.
void useLocalServices(quint16 port);

// A server that answers every request with the given canned answer.
struct CannedServer {
    standin::HttpsServer server;
    std::function<standin::HttpResponse(const standin::HttpRequest &)> answer;
    explicit CannedServer(const standin::CertificateFiles &certificate = trustedCertificate());
    quint16 port() const { return server.port(); }
};

velmaro::Json parse(const char *text);

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort();

} // namespace testsupport
