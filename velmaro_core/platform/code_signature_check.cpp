#include "velmaro_core/platform/code_signature_check.h"

#ifdef Q_OS_WIN
#include "velmaro_core/platform/win32/win_verify_trust_check.h"
#else
#include "velmaro_core/platform/posix/osslsigncode_check.h"
#endif

#include <QFileInfo>

namespace velmaro {

CodeSignature CodeSignature::failure(Status status, QString detail) {
    CodeSignature s;
    s.status = status;
    s.detail = std::move(detail);
    return s;
}

CodeSignature CodeSignature::signedBy(const QString &signer, const QString &publisher) {
    if (signer.isEmpty())
        return failure(Status::invalid, QStringLiteral("no signer's common name"));
    CodeSignature s;
    s.signer = signer;
    s.status = signer == publisher ? Status::trusted : Status::otherPublisher;
    return s;
}

std::optional<CodeSignature> CodeSignatureCheck::refuseAtOnce(const QString &path,
                                                              const QString &publisher) {
    using Status = CodeSignature::Status;
    if (publisher.isEmpty())
        return CodeSignature::failure(Status::unverifiable,
                                      QStringLiteral("no publisher configured"));
    if (!QFileInfo(path).isFile())
        return CodeSignature::failure(Status::invalid, QStringLiteral("no such file: ") + path);
    return std::nullopt;
}

std::unique_ptr<CodeSignatureCheck> CodeSignatureCheck::forPlatform(ProcessRunner &runner) {
#ifdef Q_OS_WIN
    Q_UNUSED(runner);
    return std::make_unique<WinVerifyTrustCheck>();
#else
    return std::make_unique<OsslsigncodeCheck>(runner);
#endif
}

} // namespace velmaro
