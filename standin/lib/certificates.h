#pragma once

#include <QString>

namespace standin {

struct CertificateFiles {
    QString certificate; // PEM
    QString key;         // PEM, unencrypted
};

// Makes a self-signed certificate for 127.0.0.1 and localhost with openssl,
// as "<name>.pem" and "<name>.key" in the folder. Throws velmaro::Exception
// when openssl fails.
CertificateFiles makeSelfSignedCertificate(const QString &folder, const QString &name);

} // namespace standin
