#include "velmaro_core/platform/win32/win_verify_trust_check.h"

#include <QDir>
#include <QFileInfo>

// clang-format off
#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>
// clang-format on

#include <string>

namespace velmaro {

namespace {
using Status = CodeSignature::Status;

constexpr auto failure = &CodeSignature::failure;

// The common name of the certificate that signed the file, read from the
// state that a successful WinVerifyTrust left behind.
QString signerName(HANDLE state) {
    CRYPT_PROVIDER_DATA *data = WTHelperProvDataFromStateData(state);
    if (!data) return {};
    CRYPT_PROVIDER_SGNR *signer = WTHelperGetProvSignerFromChain(data, 0, FALSE, 0);
    if (!signer || signer->csCertChain < 1 || !signer->pasCertChain) return {};
    PCCERT_CONTEXT certificate = signer->pasCertChain[0].pCert;
    if (!certificate) return {};
    char commonName[] = szOID_COMMON_NAME;
    const DWORD size =
        CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0, commonName, nullptr, 0);
    if (size <= 1) return {};
    std::wstring name(size, L'\0');
    CertGetNameStringW(certificate, CERT_NAME_ATTR_TYPE, 0, commonName, name.data(), size);
    name.resize(size - 1); // without the closing NUL
    return QString::fromStdWString(name);
}
} // namespace

QCoro::Task<CodeSignature> WinVerifyTrustCheck::verify(QString path, QString publisher) {
    if (auto refused = refuseAtOnce(path, publisher)) co_return *refused;

    const std::wstring file =
        QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdWString();
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = file.c_str();

    WINTRUST_DATA trust{};
    trust.cbStruct = sizeof(trust);
    trust.dwUIChoice = WTD_UI_NONE;
    trust.fdwRevocationChecks = WTD_REVOKE_NONE;
    trust.dwUnionChoice = WTD_CHOICE_FILE;
    trust.pFile = &fileInfo;
    trust.dwStateAction = WTD_STATEACTION_VERIFY;

    GUID policy = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG verdict = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &policy, &trust);
    const CodeSignature result =
        verdict == ERROR_SUCCESS
            ? CodeSignature::signedBy(signerName(trust.hWVTStateData), publisher)
            : failure(Status::invalid, QStringLiteral("WinVerifyTrust: 0x%1")
                                           .arg(quint32(verdict), 8, 16, QLatin1Char('0')));
    // Releases the state that the verification kept for the signer's lookup.
    trust.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &policy, &trust);
    co_return result;
}

} // namespace velmaro
