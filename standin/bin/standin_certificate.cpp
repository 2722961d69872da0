// Makes the local services' certificate and key for the stand-ins, the way the
// tests make theirs, and prints its SHA-256 fingerprint:
//   standin_certificate [--dir .] [--name local]
#include "standin/lib/certificates.h"

#include "velmaro_core/platform/local_tls.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSslCertificate>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral(
        "Self-signed certificate and key for the local backend and backup stand-ins"));
    args.addHelpOption();
    args.addOptions({
        {QStringLiteral("dir"), QStringLiteral("Folder for the files (default: this one)."),
         QStringLiteral("dir"), QStringLiteral(".")},
        {QStringLiteral("name"), QStringLiteral("Base name: <name>.pem and <name>.key."),
         QStringLiteral("name"), QStringLiteral("local")},
    });
    args.process(app);
    try {
        const standin::CertificateFiles files = standin::makeSelfSignedCertificate(
            args.value(QStringLiteral("dir")), args.value(QStringLiteral("name")));
        QFile pem(files.certificate);
        if (!pem.open(QIODevice::ReadOnly)) {
            qCritical("cannot read the certificate %s: %s", qPrintable(files.certificate),
                      qPrintable(pem.errorString()));
            return 1;
        }
        const QByteArray sha256 =
            velmaro::LocalServicesTrust::sha256Of(QSslCertificate(pem.readAll(), QSsl::Pem));
        qInfo("certificate %s\nkey %s\nSHA-256 fingerprint %s",
              qPrintable(QDir::cleanPath(QDir().absoluteFilePath(files.certificate))),
              qPrintable(QDir::cleanPath(QDir().absoluteFilePath(files.key))),
              sha256.toHex(':').toUpper().constData());
    } catch (const std::exception &e) {
        qCritical("%s", e.what());
        return 1;
    }
    return 0;
}
