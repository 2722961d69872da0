#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace velmaro {

class ProcessRunner;

// What the check found in a program file.
struct CodeSignature {
    enum class Status {
        trusted,        // valid, and signed by the expected publisher
        invalid,        // no signature, a broken one, or one no trusted authority vouches for
        otherPublisher, // valid, but signed by someone else (see `signer`)
        unverifiable,   // the check itself could not be made
    };
    Status status = Status::unverifiable;
    // The signer's common name, once the signature has been found valid.
    QString signer;
    // The checker's own words on a failure, for the console.
    QString detail;

    bool isTrusted() const { return status == Status::trusted; }

    static CodeSignature failure(Status status, QString detail);
    // The verdict on a valid signature by `signer`.
    static CodeSignature signedBy(const QString &signer, const QString &publisher);
};

// Checks the Authenticode signature of a Windows program file before the
// program is run: the signature must be valid, vouched for by a trusted
// authority, and the signer's common name must be exactly `publisher`. The
// desk program checks its update installer with it, the sending program's
// updater the executable it downloads.
class CodeSignatureCheck {
public:
    virtual ~CodeSignatureCheck() = default;

    // Never throws for a file that fails the check: the result tells. An
    // empty publisher trusts nothing.
    virtual QCoro::Task<CodeSignature> verify(QString path, QString publisher) = 0;

    // The platform's check: WinVerifyTrust on Windows, osslsigncode elsewhere
    // (trusting the system's authorities), running its processes on `runner`.
    static std::unique_ptr<CodeSignatureCheck> forPlatform(ProcessRunner &runner);

protected:
    // The verdict that needs no look at the signature: no publisher, no file.
    static std::optional<CodeSignature> refuseAtOnce(const QString &path, const QString &publisher);
};

} // namespace velmaro
