#pragma once

#include "velmaro_core/platform/code_signature_check.h"

#include <QByteArray>

namespace velmaro {

// The check off Windows: `osslsigncode verify` decides whether the signature
// is valid and trusted; the signer's common name is read from the signature
// that `osslsigncode extract-signature -pem` takes out of the file.
class OsslsigncodeCheck : public CodeSignatureCheck {
public:
    // `authorities`: a PEM file of the authorities to trust; empty trusts
    // osslsigncode's default, the system's bundle.
    explicit OsslsigncodeCheck(ProcessRunner &runner, QString authorities = {},
                               QString program = QStringLiteral("osslsigncode"));

    QCoro::Task<CodeSignature> verify(QString path, QString publisher) override;

    // The common name of the first signer of a PKCS#7 signature in PEM form;
    // empty when it cannot be read.
    static QString signerCommonName(const QByteArray &pkcs7Pem);

private:
    ProcessRunner &_runner;
    QString _authorities;
    QString _program;
};

} // namespace velmaro
