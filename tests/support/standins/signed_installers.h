#pragma once

#include "standin/lib/code_signing.h"

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Update installers signed in every way that matters, made once for the whole
// run: "signed.exe" by the publisher, "other.exe" by another company,
// "self.exe" by a self-made certificate that carries the publisher's name,
// "unsigned.exe", and "altered.exe", signed by the publisher and then changed.
// Only `authority` vouches for the two companies.
class SignedInstallers {
public:
    static constexpr const char *publisher = "Velmaro Software Srl";
    static constexpr const char *otherCompany = "Altra Ditta Srl";

    static const SignedInstallers &get();

    QString path(const QString &name) const;
    QByteArray bytes(const QString &name) const;
    const standin::SigningIdentity &authority() const { return _authority; }

private:
    SignedInstallers();

    QTemporaryDir _dir;
    standin::SigningIdentity _authority;
};

} // namespace testsupport
