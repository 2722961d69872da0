#include "tests/support/standins/signed_installers.h"

#include "velmaro_core/util/errors.h"

#include <QDir>
#include <QFile>

namespace testsupport {

using standin::CodeSigning;
using standin::SigningIdentity;

namespace {
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw velmaro::Exception(QStringLiteral("cannot write ") + path);
}
} // namespace

SignedInstallers::SignedInstallers() {
    const QString d = _dir.path();
    _authority = CodeSigning::makeAuthority(d, QStringLiteral("Autorita di prova"));
    const SigningIdentity ours = CodeSigning::makeSigner(d, "ours", publisher, _authority);
    const SigningIdentity theirs = CodeSigning::makeSigner(d, "theirs", otherCompany, _authority);
    const SigningIdentity self = CodeSigning::makeSigner(d, "self", publisher);
    writeFile(path("unsigned.exe"), CodeSigning::minimalExecutable("velmaro 2.8.0"));
    CodeSigning::sign(path("unsigned.exe"), path("signed.exe"), ours);
    CodeSigning::sign(path("unsigned.exe"), path("other.exe"), theirs);
    CodeSigning::sign(path("unsigned.exe"), path("self.exe"), self);
    QByteArray altered = bytes("signed.exe");
    altered[0x210] = 'X'; // inside the code section, which the signature covers
    writeFile(path("altered.exe"), altered);
}

const SignedInstallers &SignedInstallers::get() {
    static const SignedInstallers files;
    return files;
}

QString SignedInstallers::path(const QString &name) const {
    return QDir(_dir.path()).filePath(name);
}

QByteArray SignedInstallers::bytes(const QString &name) const {
    QFile f(path(name));
    if (!f.open(QIODevice::ReadOnly)) throw velmaro::Exception(QStringLiteral("no ") + name);
    return f.readAll();
}

} // namespace testsupport
