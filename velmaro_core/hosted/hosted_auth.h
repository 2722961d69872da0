#pragma once

#include "velmaro_core/hosted/hosted_session.h"
#include "velmaro_core/util/json.h"

#include <QObject>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmaro {

class HostedBackendClient;

// E-mail and password sign-in at "/auth/v1", the session kept in the
// client's store, restored at start and refreshed before it expires.
class HostedAuth : public QObject {
    Q_OBJECT
public:
    explicit HostedAuth(HostedBackendClient *client);

    const std::optional<HostedSession> &session() const { return _session; }
    bool isSignedIn() const { return _session.has_value(); }

    QCoro::Task<HostedSession> signInWithPassword(const QString &email, const QString &password);
    // Merges `data` into the signed-in user's metadata; gives the user the service returns.
    QCoro::Task<HostedUser> updateUser(const Json &data);
    // Trades the refresh token for a new session. Concurrent calls share one request.
    QCoro::Task<HostedSession> refreshSession();
    // Refreshes first when the access token is expired or about to be.
    QCoro::Task<void> ensureFresh();

    // Reads the stored session (at start). An expired one is refreshed on the
    // first request or by the timer.
    void restore();

    const HostedSessionStore &store() const { return _store; }
    // Whether the timer will refresh the session by itself.
    bool refreshScheduled() const { return _timer.isActive() && _timer.remainingTime() >= 0; }

signals:
    void sessionChanged();
    // Internal: the shared refresh has ended (ok or not).
    void refreshEnded();

private:
    qint64 nowSecs() const;
    qint64 refreshMargin() const;
    void setSession(std::optional<HostedSession> session);
    void scheduleRefresh();
    QCoro::Task<void> refreshFromTimer();
    QCoro::Task<HostedSession> tokenRequest(const QString &grantType, const Json &body);

    HostedBackendClient *_client;
    HostedSessionStore _store;
    std::optional<HostedSession> _session;
    QTimer _timer;
    bool _refreshing = false;
    std::optional<HostedSession> _refreshResult;
    std::exception_ptr _refreshError;
};

} // namespace velmaro
