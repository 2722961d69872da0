#include "tests/support/standins/local_services.h"

#include "velmaro_core/local/api_service.h"
#include "velmaro_core/platform/installation_settings.h"

#include <QTcpServer>
#include <QTemporaryDir>

namespace testsupport {

namespace {
QTemporaryDir &folder() {
    static QTemporaryDir dir;
    return dir;
}
} // namespace

const standin::CertificateFiles &trustedCertificate() {
    static const auto files = standin::makeSelfSignedCertificate(folder().path(), "local-services");
    return files;
}

const standin::CertificateFiles &foreignCertificate() {
    static const auto files = standin::makeSelfSignedCertificate(folder().path(), "foreign");
    return files;
}

void trustLocalCertificate() {
    velmaro::InstallationSettings settings;
    settings.localCertificatePath = trustedCertificate().certificate;
    velmaro::InstallationSettings::setCurrent(settings);
}

void useLocalServices(quint16 port) {
    trustLocalCertificate();
    velmaro::ApiService::instance().setHost(QStringLiteral("127.0.0.1"));
    velmaro::ApiService::instance().setPort(port);
}

CannedServer::CannedServer(const standin::CertificateFiles &certificate) {
    server.loadCertificate(certificate.certificate, certificate.key);
    server.setHandler([this](const standin::HttpRequest &r) { return answer(r); });
    server.listen();
}

velmaro::Json parse(const char *text) { return velmaro::json::parse(std::string_view(text)); }

quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace testsupport
