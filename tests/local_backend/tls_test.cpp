#include "tests/support/standins/local_services.h"

#include "tests/support/async.h"
#include "velmaro_core/local/api_service.h"
#include "velmaro_core/local/backup_api_service.h"
#include "velmaro_core/local/local_stream.h"
#include "velmaro_core/platform/installation_settings.h"
#include "velmaro_core/platform/local_tls.h"
#include "velmaro_core/repositories/backup_repository.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebSocket>

#include <gtest/gtest.h>

using namespace velmaro;

namespace {

enum class Transport { rest, backup, webSocket };
enum class Config { certificateFile, fingerprint, nothing };

struct TrustCase {
    const char *name;
    Transport transport;
    bool foreignServer;
    Config config;
    bool accepted;
    // With Config::fingerprint: the byte of the configured fingerprint that is
    // flipped, so the trusted certificate matches it everywhere but there.
    int flippedByte = -1;
};

void PrintTo(const TrustCase &c, std::ostream *os) { *os << c.name; }

QString fingerprintOf(const standin::CertificateFiles &files) {
    QFile f(files.certificate);
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(
        LocalServicesTrust::sha256Of(QSslCertificate(f.readAll())).toHex(':').toUpper());
}

// A local service on one port: REST answers "ok" and the WebSocket sends one
// message right after the handshake, as the courses stream does.
struct Service {
    standin::HttpsServer server;
    int handled = 0;
    explicit Service(const standin::CertificateFiles &certificate) {
        server.loadCertificate(certificate.certificate, certificate.key);
        server.setHandler([this](const standin::HttpRequest &) {
            ++handled;
            return standin::HttpResponse::json(standin::okEnvelope("hello"));
        });
        server.setWebSocketHandler([](const standin::HttpRequest &) { return true; },
                                   [this](QWebSocket *s) {
                                       ++handled;
                                       s->setParent(&server);
                                       s->sendTextMessage(QStringLiteral("[]"));
                                   });
        server.listen();
    }
};

class Trust : public ::testing::TestWithParam<TrustCase> {};

TEST_P(Trust, OnlyTheConfiguredCertificateIsAccepted) {
    const TrustCase &c = GetParam();
    InstallationSettings settings;
    if (c.config == Config::certificateFile)
        settings.localCertificatePath = testsupport::trustedCertificate().certificate;
    if (c.config == Config::fingerprint) {
        QByteArray fp =
            LocalServicesTrust::parseFingerprint(fingerprintOf(testsupport::trustedCertificate()));
        if (c.flippedByte >= 0) fp[c.flippedByte] = char(fp[c.flippedByte] ^ 0x01);
        settings.localCertificateSha256 = QString::fromLatin1(fp.toHex());
    }
    InstallationSettings::setCurrent(settings);
    Service service(c.foreignServer ? testsupport::foreignCertificate()
                                    : testsupport::trustedCertificate());

    bool accepted = false;
    QString failure;
    try {
        switch (c.transport) {
        case Transport::rest:
            ApiService::instance().setHost(QStringLiteral("localhost"));
            ApiService::instance().setPort(service.server.port());
            accepted = testsupport::runTask(ApiService::instance().get(QStringLiteral("/x"))) ==
                       Json("hello");
            break;
        case Transport::backup:
            BackupApiService::instance().setAddressForTesting(QStringLiteral("127.0.0.1"),
                                                              service.server.port());
            accepted = testsupport::runTask(BackupRepository::backup());
            break;
        case Transport::webSocket: {
            LocalStream stream(QUrl(
                QStringLiteral("wss://127.0.0.1:%1/stream/courses").arg(service.server.port())));
            bool done = false;
            stream.listen([&](const QString &text) { accepted = text == u"[]"; },
                          [&](std::exception_ptr e) { failure = errorText(e); },
                          [&] { done = true; });
            testsupport::waitUntil([&] { return accepted || done; });
            break;
        }
        }
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    EXPECT_EQ(accepted, c.accepted) << failure.toStdString();
    if (!c.accepted) {
        EXPECT_EQ(service.handled, 0) << "the untrusted peer was sent a request";
        EXPECT_FALSE(failure.isEmpty());
    }
    ApiService::instance().setHost(QStringLiteral("127.0.0.1"));
}

INSTANTIATE_TEST_SUITE_P(
    LocalServices, Trust,
    ::testing::Values(
        TrustCase{"RestTrusted", Transport::rest, false, Config::certificateFile, true},
        TrustCase{"RestForeign", Transport::rest, true, Config::certificateFile, false},
        TrustCase{"RestTrustedByFingerprint", Transport::rest, false, Config::fingerprint, true},
        TrustCase{"RestForeignByFingerprint", Transport::rest, true, Config::fingerprint, false},
        TrustCase{"RestNothingConfigured", Transport::rest, false, Config::nothing, false},
        TrustCase{"BackupTrusted", Transport::backup, false, Config::certificateFile, true},
        TrustCase{"BackupForeign", Transport::backup, true, Config::certificateFile, false},
        TrustCase{"WebSocketTrusted", Transport::webSocket, false, Config::certificateFile, true},
        TrustCase{"WebSocketForeign", Transport::webSocket, true, Config::certificateFile, false},
        TrustCase{"WebSocketByFingerprint", Transport::webSocket, false, Config::fingerprint, true},
        TrustCase{"WebSocketNothingConfigured", Transport::webSocket, false, Config::nothing,
                  false},
        // The whole fingerprint is compared: one wrong byte anywhere refuses.
        TrustCase{"RestByte1Flipped", Transport::rest, false, Config::fingerprint, false, 1},
        TrustCase{"RestByte16Flipped", Transport::rest, false, Config::fingerprint, false, 16},
        TrustCase{"RestByte31Flipped", Transport::rest, false, Config::fingerprint, false, 31},
        TrustCase{"BackupByFingerprint", Transport::backup, false, Config::fingerprint, true},
        TrustCase{"BackupByte1Flipped", Transport::backup, false, Config::fingerprint, false, 1},
        TrustCase{"BackupByte16Flipped", Transport::backup, false, Config::fingerprint, false, 16},
        TrustCase{"BackupByte31Flipped", Transport::backup, false, Config::fingerprint, false, 31},
        TrustCase{"WebSocketByte1Flipped", Transport::webSocket, false, Config::fingerprint, false,
                  1},
        TrustCase{"WebSocketByte16Flipped", Transport::webSocket, false, Config::fingerprint, false,
                  16},
        TrustCase{"WebSocketByte31Flipped", Transport::webSocket, false, Config::fingerprint, false,
                  31}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(LocalServicesTrust, FingerprintTextsAndRelativeCertificatePath) {
    const QByteArray raw =
        QByteArray::fromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    const QString colons = QString::fromLatin1(raw.toHex(':').toUpper());
    const struct {
        QString text;
        bool accepted;
    } cases[] = {
        {QString::fromLatin1(raw.toHex()), true},
        {colons, true},
        {QStringLiteral("  ") + colons + QStringLiteral(" \n"), true},
        {QStringLiteral("sha256 Fingerprint=") + colons, true}, // openssl 3
        {QStringLiteral("SHA256 Fingerprint=") + colons, true}, // openssl 1.1
        {QStringLiteral("sha1 Fingerprint=") + colons, false},
        {QStringLiteral("Fingerprint=") + colons, false},
        {QStringLiteral("sha256 Fingerprint=sha256 Fingerprint=") + colons, false},
        {QStringLiteral("00:11"), false},
        {QStringLiteral("zz") + QString(62, u'0'), false},
        {QStringLiteral("\u00e9") + QString(63, u'0'), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LocalServicesTrust::parseFingerprint(c.text), c.accepted ? raw : QByteArray())
            << c.text.toStdString();

    // A relative certificate path is read below the program folder.
    const QFileInfo cert(testsupport::trustedCertificate().certificate);
    qputenv("VELMARO_HOME", cert.absolutePath().toUtf8());
    InstallationSettings settings;
    settings.localCertificatePath = cert.fileName();
    const LocalServicesTrust trust = LocalServicesTrust::fromSettings(settings);
    qunsetenv("VELMARO_HOME");
    EXPECT_EQ(trust.fingerprint(), LocalServicesTrust::parseFingerprint(
                                       fingerprintOf(testsupport::trustedCertificate())));
}

// The fingerprint as openssl prints it, pasted into installation.ini as it stands.
TEST(LocalServicesTrust, FingerprintPastedFromOpenssl) {
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("x509"), QStringLiteral("-fingerprint"),
                   QStringLiteral("-sha256"), QStringLiteral("-noout"), QStringLiteral("-in"),
                   testsupport::trustedCertificate().certificate});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    const QByteArray printed = openssl.readAllStandardOutput().trimmed();
    ASSERT_TRUE(printed.contains("Fingerprint=")) << printed.toStdString();

    QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral("installation.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[local]\ncertificateSha256=" + printed + "\n");
    ini.close();
    const auto settings = InstallationSettings::load(ini.fileName());
    EXPECT_EQ(
        LocalServicesTrust::fromSettings(settings).fingerprint(),
        LocalServicesTrust::parseFingerprint(fingerprintOf(testsupport::trustedCertificate())));
}

} // namespace
