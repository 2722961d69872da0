#include "velmaro_core/platform/code_signature_check.h"

#ifdef Q_OS_WIN
#include "velmaro_core/platform/win32/win_verify_trust_check.h"
#else
#include "velmaro_core/platform/posix/osslsigncode_check.h"
#endif

namespace velmaro {

std::unique_ptr<CodeSignatureCheck> CodeSignatureCheck::forPlatform(ProcessRunner &runner) {
#ifdef Q_OS_WIN
    Q_UNUSED(runner);
    return std::make_unique<WinVerifyTrustCheck>();
#else
    return std::make_unique<OsslsigncodeCheck>(runner);
#endif
}

} // namespace velmaro
