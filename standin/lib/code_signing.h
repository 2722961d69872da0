#pragma once

#include <QByteArray>
#include <QString>

namespace standin {

// A certificate with its key, both PEM files.
struct SigningIdentity {
    QString certificate;
    QString key;
};

// The code signing of the maker, played by openssl and osslsigncode: an
// authority of our own, code-signing certificates it issues, and signed
// program files. Each throws velmaro::Exception when the tool fails.
class CodeSigning {
public:
    // A self-signed authority "<name>.pem"/"<name>.key" in the folder.
    static SigningIdentity makeAuthority(const QString &folder, const QString &name);
    // A code-signing certificate for `commonName`; issued by `authority`, or
    // self-signed when it has no certificate.
    static SigningIdentity makeSigner(const QString &folder, const QString &name,
                                      const QString &commonName,
                                      const SigningIdentity &authority = {});
    // Signs `input` into `output` with osslsigncode.
    static void sign(const QString &input, const QString &output, const SigningIdentity &signer);

    // The smallest Windows program that osslsigncode signs: headers and one
    // section whose code returns at once. `marker` goes into the section, so
    // that two files differ.
    static QByteArray minimalExecutable(const QByteArray &marker = {});
};

} // namespace standin
