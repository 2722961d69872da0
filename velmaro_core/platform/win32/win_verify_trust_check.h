#pragma once

#include "velmaro_core/platform/code_signature_check.h"

namespace velmaro {

// The check on Windows: WinVerifyTrust with the Authenticode policy decides
// whether the signature is valid and trusted, and the signer's common name
// comes from the certificate that the policy verified.
class WinVerifyTrustCheck : public CodeSignatureCheck {
public:
    QCoro::Task<CodeSignature> verify(QString path, QString publisher) override;
};

} // namespace velmaro
