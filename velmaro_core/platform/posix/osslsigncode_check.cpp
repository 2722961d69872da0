#include "velmaro_core/platform/posix/osslsigncode_check.h"

#include "velmaro_core/platform/process_runner.h"

#include <QFile>
#include <QTemporaryDir>

#include <openssl/bio.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>

namespace velmaro {

namespace {
using Status = CodeSignature::Status;

constexpr auto failure = &CodeSignature::failure;

// The last lines that osslsigncode wrote, where it says why it failed.
QString tail(const ProcessResult &r) {
    QStringList lines =
        QString::fromLocal8Bit(r.output + '\n' + r.errorOutput).split('\n', Qt::SkipEmptyParts);
    if (lines.size() > 4) lines = lines.mid(lines.size() - 4);
    return lines.join(QStringLiteral(" | "));
}
} // namespace

OsslsigncodeCheck::OsslsigncodeCheck(ProcessRunner &runner, QString authorities, QString program)
    : _runner(runner), _authorities(std::move(authorities)), _program(std::move(program)) {}

QCoro::Task<CodeSignature> OsslsigncodeCheck::verify(QString path, QString publisher) {
    if (auto refused = refuseAtOnce(path, publisher)) co_return *refused;

    QStringList verifyArgs{QStringLiteral("verify"), QStringLiteral("-in"), path};
    if (!_authorities.isEmpty()) verifyArgs << QStringLiteral("-CAfile") << _authorities;
    ProcessResult verified;
    try {
        verified = co_await _runner.run(_program, verifyArgs);
    } catch (const std::exception &e) {
        co_return failure(Status::unverifiable, QString::fromLocal8Bit(e.what()));
    }
    if (verified.crashed)
        co_return failure(Status::unverifiable, _program + QStringLiteral(" crashed"));
    if (verified.exitCode != 0) co_return failure(Status::invalid, tail(verified));

    QTemporaryDir scratch;
    if (!scratch.isValid())
        co_return failure(Status::unverifiable, QStringLiteral("no temporary folder"));
    // In PEM both 2.5 and 2.9 write the signature alone; in DER, 2.5 writes it
    // with the header of the file's certificate table in front.
    const QString signaturePath = scratch.filePath(QStringLiteral("signature.pem"));
    const QStringList extractArgs{QStringLiteral("extract-signature"),
                                  QStringLiteral("-pem"),
                                  QStringLiteral("-in"),
                                  path,
                                  QStringLiteral("-out"),
                                  signaturePath};
    ProcessResult extracted;
    try {
        extracted = co_await _runner.run(_program, extractArgs);
    } catch (const std::exception &e) {
        co_return failure(Status::unverifiable, QString::fromLocal8Bit(e.what()));
    }
    QFile signature(signaturePath);
    if (extracted.crashed || extracted.exitCode != 0 || !signature.open(QIODevice::ReadOnly))
        co_return failure(Status::unverifiable, tail(extracted));

    co_return CodeSignature::signedBy(signerCommonName(signature.readAll()), publisher);
}

QString OsslsigncodeCheck::signerCommonName(const QByteArray &pkcs7Pem) {
    std::unique_ptr<BIO, decltype(&BIO_free)> in(
        BIO_new_mem_buf(pkcs7Pem.constData(), int(pkcs7Pem.size())), &BIO_free);
    if (!in) return {};
    std::unique_ptr<PKCS7, decltype(&PKCS7_free)> p7(
        PEM_read_bio_PKCS7(in.get(), nullptr, nullptr, nullptr), &PKCS7_free);
    if (!p7 || !PKCS7_type_is_signed(p7.get())) return {};
    // The signers are looked up among the certificates the signature carries.
    std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509) *)> signers(
        PKCS7_get0_signers(p7.get(), nullptr, 0), [](STACK_OF(X509) * s) { sk_X509_free(s); });
    if (!signers || sk_X509_num(signers.get()) < 1) return {};
    X509_NAME *subject = X509_get_subject_name(sk_X509_value(signers.get(), 0));
    const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (index < 0) return {};
    unsigned char *utf8 = nullptr;
    const int length =
        ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
    if (length < 0) return {};
    QString name = QString::fromUtf8(reinterpret_cast<const char *>(utf8), length);
    OPENSSL_free(utf8);
    return name;
}

} // namespace velmaro
