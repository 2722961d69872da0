#include "velmaro_core/hosted/hosted_session.h"

#include "velmaro_core/hosted/hosted_json.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QtDebug>
#include <QUrl>

namespace velmaro {

namespace {
// Seconds: whole numbers from 0 to the end of year 9999; anything else (a
// fraction, a negative or huge number, a text) reads as 0, an expired session.
qint64 secondsOf(const Json &j, const char *key) {
    constexpr qint64 latest = 253402300799; // 9999-12-31T23:59:59Z
    const qint64 n = hosted::integerAt(j, key).value_or(0);
    return n < 0 || n > latest ? 0 : n;
}
constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ReadUser | QFileDevice::WriteUser;
} // namespace

HostedUser HostedUser::fromJson(const Json &j) {
    HostedUser u;
    if (!j.is_object()) return u;
    u.raw = j;
    u.id = hosted::textAt(j, "id");
    u.email = hosted::textAt(j, "email");
    const auto meta = j.find("user_metadata");
    if (meta != j.end() && meta->is_object()) u.userMetadata = *meta;
    return u;
}

HostedSession HostedSession::fromStored(const Json &j) {
    HostedSession s;
    s.accessToken = hosted::textAt(j, "access_token");
    s.refreshToken = hosted::textAt(j, "refresh_token");
    s.tokenType = hosted::textAt(j, "token_type");
    s.expiresIn = secondsOf(j, "expires_in");
    s.expiresAtMs = secondsOf(j, "expires_at") * 1000;
    if (const auto u = j.find("user"); u != j.end()) s.user = HostedUser::fromJson(*u);
    return s;
}

qint64 HostedSession::tokenLifetime(const QString &accessToken) {
    // header.claims.signature, the claims in unpadded Base64url; the signature
    // is the service's business, only the two times are read.
    const QStringList parts = accessToken.split(QLatin1Char('.'));
    if (parts.size() != 3) return 0;
    const auto claims = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!claims) return 0;
    try {
        const Json j = json::parse(*claims);
        if (!j.is_object()) return 0;
        const qint64 exp = secondsOf(j, "exp"), iat = secondsOf(j, "iat");
        return exp > iat && iat > 0 ? exp - iat : 0;
    } catch (const JsonError &) {
        return 0;
    }
}

HostedSession HostedSession::fromJson(const Json &j, qint64 nowMs) {
    HostedSession s = fromStored(j);
    // Without "expires_in" the token's own times tell the lifetime: both are by
    // the service's clock, so their difference holds whatever that clock says.
    if (s.expiresIn <= 0) s.expiresIn = tokenLifetime(s.accessToken);
    if (s.expiresIn > 0 || s.expiresAtMs == 0) s.expiresAtMs = nowMs + s.expiresIn * 1000;
    return s;
}

Json HostedSession::toJson() const {
    Json j = Json::object();
    j["access_token"] = accessToken.toStdString();
    j["token_type"] = tokenType.toStdString();
    j["expires_in"] = expiresIn;
    j["expires_at"] = expiresAtMs / 1000;
    j["refresh_token"] = refreshToken.toStdString();
    j["user"] = user.toJson();
    return j;
}

HostedSessionStore::HostedSessionStore(QString folder, QString key)
    : _folder(std::move(folder)), _key(std::move(key)) {}

QString HostedSessionStore::keyFor(const QString &projectUrl) {
    const QString host = QUrl(projectUrl).host();
    return QStringLiteral("sb-") + host.section(QLatin1Char('.'), 0, 0) +
           QStringLiteral("-auth-token");
}

QString HostedSessionStore::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString HostedSessionStore::filePath() const { return QDir(_folder).filePath(_key + ".json"); }

std::optional<Json> HostedSessionStore::load() const {
    QFile f(filePath());
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    try {
        Json j = json::parse(f.readAll());
        if (j.is_object()) return j;
    } catch (const JsonError &) {
    }
    qWarning() << "hosted: the stored session is unreadable and is ignored";
    return std::nullopt;
}

void HostedSessionStore::save(const Json &session) const {
    if (!QDir().mkpath(_folder)) {
        qWarning() << "hosted: cannot create the session folder" << _folder;
        return;
    }
    QSaveFile f(filePath());
    // Owner-only before a byte of the session is written.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(ownerOnly)) {
        qWarning() << "hosted: cannot write the session file" << filePath();
        f.cancelWriting();
        return;
    }
    f.write(QByteArray::fromStdString(session.dump()));
    if (!f.commit()) qWarning() << "hosted: cannot write the session file" << filePath();
}

void HostedSessionStore::clear() const { QFile::remove(filePath()); }

} // namespace velmaro
