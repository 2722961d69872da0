#include "standin/lib/certificates.h"

#include "velmaro_core/util/errors.h"

#include <QDir>
#include <QProcess>

namespace standin {

CertificateFiles makeSelfSignedCertificate(const QString &folder, const QString &name) {
    QDir().mkpath(folder);
    const CertificateFiles files{QDir(folder).filePath(name + QStringLiteral(".pem")),
                                 QDir(folder).filePath(name + QStringLiteral(".key"))};
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("3650"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=") + name, QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"),
                   QStringLiteral("-keyout"), files.key, QStringLiteral("-out"),
                   files.certificate});
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0)
        throw velmaro::Exception(QStringLiteral("openssl failed: ") +
                                 QString::fromLocal8Bit(openssl.readAll()));
    return files;
}

} // namespace standin
