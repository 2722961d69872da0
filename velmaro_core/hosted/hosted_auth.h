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
// client's store, restored at start and refreshed a margin before it expires
// by this computer's clock. A refresh that fails without refusing the
// session is tried again after a growing pause; only a refused refresh
// token signs out.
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
    // Refreshes first when the access token is expired or about to be. In the
    // pause after a failed refresh the old token serves while it lasts; after
    // it, the request fails with that refresh's error.
    QCoro::Task<void> ensureFresh();
    // The service refused `token` as expired: renews the session (unless that
    // token was replaced meanwhile) so that the request can go once more.
    QCoro::Task<void> renewRejected(QString token);

    // Reads the stored session (at start). An expired one is refreshed on the
    // first request or by the timer.
    void restore();

    const HostedSessionStore &store() const { return _store; }
    // Whether the timer will refresh the session by itself. (A negative wait
    // leaves a QTimer "active" that never fires; remainingTime() overflows on
    // the longest waits, so the interval is what tells.)
    bool refreshScheduled() const { return _timer.isActive() && _timer.interval() >= 0; }

signals:
    void sessionChanged();
    // Internal: the shared refresh has ended (ok or not).
    void refreshEnded();

private:
    qint64 _nowMs() const;
    qint64 _refreshMarginMs() const;
    bool _refreshDue() const;
    // Not before a minute after the last renewal (or the token's lifetime, if shorter).
    qint64 _earliestRefreshMs() const;
    bool _expired() const;
    void _setSession(std::optional<HostedSession> session);
    void _scheduleRefresh();
    QCoro::Task<void> _refreshFromTimer();
    QCoro::Task<HostedSession> _tokenRequest(const QString &grantType, const Json &body);

    HostedBackendClient *_client;
    HostedSessionStore _store;
    std::optional<HostedSession> _session;
    // The next automatic refresh, or the end of the pause after a failed one.
    QTimer _timer;
    int _failures = 0;       // failed refreshes in a row; in a pause while not 0
    qint64 _renewedAtMs = 0; // the last sign-in or refresh by this computer's clock, 0 for none
    bool _refreshing = false;
    std::optional<HostedSession> _refreshResult;
    std::exception_ptr _refreshError;
};

} // namespace velmaro
