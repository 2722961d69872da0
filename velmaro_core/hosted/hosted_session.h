#pragma once

#include "velmaro_core/util/json.h"

#include <QString>

#include <optional>

namespace velmaro {

// The signed-in user as the sign-in service describes it. `raw` keeps the
// whole object so that nothing the service sent is lost when it is stored.
struct HostedUser {
    QString id;
    QString email;
    Json userMetadata = Json::object();
    Json raw = Json::object();

    static HostedUser fromJson(const Json &j);
    Json toJson() const { return raw; }
};

// One sign-in session: the short-lived access token, the refresh token that
// renews it, and when it expires by this computer's clock (milliseconds since
// the epoch). The service's own "expires_at" is by its clock, which may be
// hours away from the desk PC's, so the expiry counts from the answer's arrival.
struct HostedSession {
    QString accessToken;
    QString refreshToken;
    QString tokenType;
    qint64 expiresIn = 0; // seconds
    qint64 expiresAtMs = 0;
    HostedUser user;

    // Reads the service's token answer that arrived at nowMs: the expiry is
    // nowMs + "expires_in", else + the access token's "exp" - "iat"
    // ("expires_at" only when neither tells a lifetime).
    static HostedSession fromJson(const Json &j, qint64 nowMs);
    // Reads a session written by toJson, whose "expires_at" (seconds) is
    // already by this computer's clock.
    static HostedSession fromStored(const Json &j);
    Json toJson() const;
    // Seconds from "iat" to "exp" of a token shaped header.claims.signature; 0
    // when it is not one or lacks them.
    static qint64 tokenLifetime(const QString &accessToken);
};

// Keeps the session in a file of its own, readable only by the user, under
// the given folder; the file's name is the store key. Nothing of it is logged.
class HostedSessionStore {
public:
    // key: "sb-" + the first label of the project's host name + "-auth-token".
    HostedSessionStore(QString folder, QString key);

    static QString keyFor(const QString &projectUrl);
    // The user's application-data folder.
    static QString defaultFolder();

    QString filePath() const;
    std::optional<Json> load() const;
    // Atomic replace; the file is created with owner-only permissions.
    void save(const Json &session) const;
    void clear() const;

private:
    QString _folder;
    QString _key;
};

} // namespace velmaro
