#pragma once

#include <QByteArray>
#include <QList>
#include <QSslConfiguration>

class QNetworkReply;
class QSslCertificate;
class QWebSocket;

namespace velmaro {

struct InstallationSettings;

// Trusts exactly one certificate: the local services' own, named in the
// installation settings (a PEM file, or its SHA-256 fingerprint in hex). The
// backend, backup and WebSocket clients all go through this one check: a peer
// is accepted only when the SHA-256 of its certificate equals the configured
// one; chain, issuer and host name do not matter, anything else is refused.
class LocalServicesTrust {
public:
    // An empty fingerprint trusts nothing.
    explicit LocalServicesTrust(QByteArray sha256 = {});

    // From the settings: the fingerprint setting when given, otherwise the
    // digest of the PEM file (relative paths are below the program folder).
    static LocalServicesTrust fromSettings(const InstallationSettings &settings);
    // From InstallationSettings::current().
    static LocalServicesTrust current();

    static QByteArray sha256Of(const QSslCertificate &certificate);
    // "AB:CD:..", "abcd..", with or without separators, also after the
    // "sha256 Fingerprint=" that openssl prints; empty on a malformed text.
    static QByteArray parseFingerprint(const QString &text);

    const QByteArray &fingerprint() const { return _sha256; }
    bool accepts(const QSslCertificate &peer) const;

    // A client configuration that trusts no authority, so that every peer
    // reaches the check below (even one with a publicly signed certificate).
    QSslConfiguration clientConfiguration() const;

    // Ignores exactly the reported errors when the peer is the trusted one,
    // and aborts a connection whose peer is not, whatever the chain says.
    void guard(QNetworkReply *reply) const;
    void guard(QWebSocket *socket) const;

private:
    QByteArray _sha256;
};

} // namespace velmaro
