#include "velmaro_core/hosted/hosted_auth.h"

#include "velmaro_core/hosted/hosted_backend_client.h"
#include "velmaro_core/hosted/hosted_error.h"

#include <QPointer>
#include <QtDebug>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <limits>

namespace velmaro {

namespace {
QString storeFolder(const HostedBackendConfig &c) {
    return c.sessionFolder.isEmpty() ? HostedSessionStore::defaultFolder() : c.sessionFolder;
}
// The service refused the session itself (not a lost connection).
bool refusedByService(const HostedError &e) { return e.status() >= 400 && e.status() < 500; }
} // namespace

HostedAuth::HostedAuth(HostedBackendClient *client)
    : _client(client),
      _store(storeFolder(client->config()), HostedSessionStore::keyFor(client->config().url)) {
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, [this] { refreshFromTimer(); });
}

qint64 HostedAuth::nowSecs() const { return _client->clock().now().msecsSinceEpoch() / 1000; }

qint64 HostedAuth::refreshMargin() const {
    // A minute before the end, or half the lifetime of a shorter token.
    const qint64 lifetime = _session ? _session->expiresIn : 0;
    return std::clamp<qint64>(lifetime / 2, 0, 60);
}

void HostedAuth::restore() {
    const auto stored = _store.load();
    if (!stored) return;
    HostedSession s = HostedSession::fromJson(*stored, nowSecs());
    if (s.accessToken.isEmpty() || s.refreshToken.isEmpty()) {
        _store.clear();
        return;
    }
    _session = std::move(s);
    scheduleRefresh();
}

void HostedAuth::setSession(std::optional<HostedSession> session) {
    _session = std::move(session);
    if (_session) {
        _store.save(_session->toJson());
    } else {
        _store.clear();
        _timer.stop();
    }
    scheduleRefresh();
    emit sessionChanged();
}

void HostedAuth::scheduleRefresh() {
    if (!_session) return;
    // QTimer takes an int of milliseconds: a longer wait refreshes early, which is harmless.
    constexpr qint64 longestWait = std::numeric_limits<int>::max() / 1000;
    const qint64 due =
        std::clamp<qint64>(_session->expiresAt - refreshMargin() - nowSecs(), 0, longestWait);
    _timer.start(std::chrono::milliseconds(due * 1000));
}

QCoro::Task<void> HostedAuth::refreshFromTimer() {
    QPointer<HostedAuth> self(this);
    try {
        co_await refreshSession();
    } catch (const HostedError &e) {
        if (!self) co_return;
        if (!refusedByService(e)) {
            qWarning() << "hosted: session refresh failed, trying again later:" << e.message();
            _timer.start(_client->config().refreshRetryDelay);
        }
    } catch (const std::exception &e) {
        if (self) qWarning() << "hosted: session refresh failed:" << e.what();
    }
}

QCoro::Task<HostedSession> HostedAuth::tokenRequest(const QString &grantType, const Json &body) {
    HostedRequest r;
    r.method = "POST";
    r.path = QStringLiteral("/auth/v1/token");
    r.query = QStringLiteral("grant_type=") + grantType;
    r.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    r.body = QByteArray::fromStdString(body.dump());
    const HostedResponse answer =
        co_await _client->sendWithBearer(std::move(r), _client->config().anonKey);
    Json j;
    try {
        j = json::parse(answer.body);
    } catch (const JsonError &) {
        throw HostedError(QStringLiteral("Invalid session answer"), answer.status);
    }
    HostedSession s = HostedSession::fromJson(j, nowSecs());
    if (s.accessToken.isEmpty())
        throw HostedError(QStringLiteral("Invalid session answer"), answer.status);
    co_return s;
}

QCoro::Task<HostedSession> HostedAuth::signInWithPassword(const QString &email,
                                                          const QString &password) {
    QPointer<HostedAuth> self(this);
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    HostedSession s = co_await tokenRequest(QStringLiteral("password"), body);
    if (self) setSession(s);
    co_return s;
}

QCoro::Task<HostedUser> HostedAuth::updateUser(const Json &data) {
    QPointer<HostedAuth> self(this);
    co_await ensureFresh();
    if (!self || !_session) throw HostedError(QStringLiteral("Auth session missing!"), 0);
    HostedRequest r;
    r.method = "PUT";
    r.path = QStringLiteral("/auth/v1/user");
    r.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    Json body = Json::object();
    body["data"] = data;
    r.body = QByteArray::fromStdString(body.dump());
    const HostedResponse answer =
        co_await _client->sendWithBearer(std::move(r), _session->accessToken);
    const HostedUser user = HostedUser::fromJson(json::parse(answer.body));
    if (self && _session) {
        HostedSession s = *_session;
        s.user = user;
        setSession(s);
    }
    co_return user;
}

QCoro::Task<HostedSession> HostedAuth::refreshSession() {
    QPointer<HostedAuth> self(this);
    if (_refreshing) {
        // One refresh at a time: a refresh token may be used once only.
        co_await qCoro(this, &HostedAuth::refreshEnded);
        if (!self) throw HostedError(QStringLiteral("Hosted backend client closed"));
        if (_refreshError) std::rethrow_exception(_refreshError);
        co_return *_refreshResult;
    }
    if (!_session) throw HostedError(QStringLiteral("Auth session missing!"), 0);
    _refreshing = true;
    _refreshError = nullptr;
    _refreshResult.reset();
    Json body = Json::object();
    body["refresh_token"] = _session->refreshToken.toStdString();
    try {
        HostedSession s = co_await tokenRequest(QStringLiteral("refresh_token"), body);
        if (!self) co_return s;
        _refreshResult = s;
        _refreshing = false;
        setSession(s);
        emit refreshEnded();
        co_return s;
    } catch (const HostedError &e) {
        if (!self) throw;
        _refreshError = std::current_exception();
        _refreshing = false;
        if (refusedByService(e)) {
            qWarning() << "hosted: the session was refused, signing out:" << e.message();
            setSession(std::nullopt);
        }
        emit refreshEnded();
        throw;
    }
}

QCoro::Task<void> HostedAuth::ensureFresh() {
    if (!_session) co_return;
    if (_session->expiresAt - refreshMargin() > nowSecs() && !_refreshing) co_return;
    QPointer<HostedAuth> self(this);
    try {
        co_await refreshSession();
    } catch (const HostedError &e) {
        // A refused session is gone: go on as nobody. A lost connection
        // fails the request only when the old token has run out.
        if (!refusedByService(e) && self && _session && _session->expiresAt <= nowSecs()) throw;
    }
}

} // namespace velmaro
