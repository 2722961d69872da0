#include "velmaro_core/platform/local_tls.h"

#include "velmaro_core/platform/installation_settings.h"
#include "velmaro_core/platform/program_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QWebSocket>

namespace velmaro {

LocalServicesTrust::LocalServicesTrust(QByteArray sha256) : _sha256(std::move(sha256)) {}

QByteArray LocalServicesTrust::sha256Of(const QSslCertificate &certificate) {
    if (certificate.isNull()) return {};
    return QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256);
}

QByteArray LocalServicesTrust::parseFingerprint(const QString &text) {
    QStringView hex = QStringView(text).trimmed();
    // As `openssl x509 -fingerprint -sha256` prints it: "sha256 Fingerprint=AB:CD:..".
    if (const qsizetype equals = hex.indexOf(u'='); equals >= 0) {
        if (hex.left(equals).toString().simplified().compare(u"sha256 fingerprint",
                                                             Qt::CaseInsensitive) != 0)
            return {};
        hex = hex.mid(equals + 1);
    }
    QByteArray digits;
    for (QChar c : hex) {
        if (c == u':' || c == u' ' || c == u'-') continue;
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return {};
        digits += char(u);
    }
    const QByteArray raw = QByteArray::fromHex(digits);
    return raw.size() == 32 ? raw : QByteArray();
}

namespace {
QByteArray digestOfFile(const QString &configured) {
    QString path = configured;
    if (QDir::isRelativePath(path)) path = programPath(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "local services certificate not readable:" << path;
        return {};
    }
    const QByteArray bytes = file.readAll();
    auto certs = QSslCertificate::fromData(bytes, QSsl::Pem);
    if (certs.isEmpty()) certs = QSslCertificate::fromData(bytes, QSsl::Der);
    if (certs.isEmpty()) {
        qWarning() << "local services certificate not readable:" << path;
        return {};
    }
    return LocalServicesTrust::sha256Of(certs.first());
}
} // namespace

LocalServicesTrust LocalServicesTrust::fromSettings(const InstallationSettings &settings) {
    if (!settings.localCertificateSha256.trimmed().isEmpty()) {
        const QByteArray fp = parseFingerprint(settings.localCertificateSha256);
        if (fp.isEmpty()) qWarning() << "local services certificate fingerprint is malformed";
        return LocalServicesTrust(fp);
    }
    if (!settings.localCertificatePath.trimmed().isEmpty())
        return LocalServicesTrust(digestOfFile(settings.localCertificatePath.trimmed()));
    qWarning() << "no local services certificate configured: every local connection is refused";
    return LocalServicesTrust();
}

LocalServicesTrust LocalServicesTrust::current() {
    // The file is read once per configuration, not at every request.
    static QMutex mutex;
    static QString key;
    static LocalServicesTrust cached;
    const auto &settings = InstallationSettings::current();
    const QString now = settings.localCertificatePath + u'\n' + settings.localCertificateSha256 +
                        u'\n' + programFolder();
    QMutexLocker lock(&mutex);
    if (now != key || cached._sha256.isEmpty()) {
        cached = fromSettings(settings);
        key = now;
    }
    return cached;
}

bool LocalServicesTrust::accepts(const QSslCertificate &peer) const {
    return !_sha256.isEmpty() && sha256Of(peer) == _sha256;
}

QSslConfiguration LocalServicesTrust::clientConfiguration() const {
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setCaCertificates({}); // also stops loading the system's authorities on demand
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return conf;
}

namespace {
// One check for replies and sockets alike: the errors of a chain that no
// authority signs are ignored only for the trusted peer, and a connection
// that got through with another peer is aborted once it is established.
template <typename Connection, typename Established>
void pinPeer(Connection *connection, Established established, const QByteArray &expected) {
    const auto trusted = [connection, expected] {
        return LocalServicesTrust(expected).accepts(
            connection->sslConfiguration().peerCertificate());
    };
    QObject::connect(connection, &Connection::sslErrors, connection,
                     [connection, trusted](const QList<QSslError> &errors) {
                         if (trusted()) connection->ignoreSslErrors(errors);
                     });
    QObject::connect(connection, established, connection, [connection, trusted] {
        if (!trusted()) {
            connection->setProperty("velmaroUntrustedPeer", true);
            connection->abort();
        }
    });
}
} // namespace

void LocalServicesTrust::guard(QNetworkReply *reply) const {
    pinPeer(reply, &QNetworkReply::encrypted, _sha256);
}

void LocalServicesTrust::guard(QWebSocket *socket) const {
    socket->setSslConfiguration(clientConfiguration());
    pinPeer(socket, &QWebSocket::connected, _sha256);
}

} // namespace velmaro
