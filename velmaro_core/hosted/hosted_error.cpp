#include "velmaro_core/hosted/hosted_error.h"

#include "velmaro_core/hosted/hosted_json.h"

namespace velmaro {

HostedError HostedError::fromAnswer(int status, const QByteArray &body, const QString &reason) {
    Json obj;
    try {
        obj = json::parse(body);
    } catch (const JsonError &) {
    }
    if (obj.is_object()) {
        QString message = hosted::textAt(obj, "message");
        if (message.isEmpty()) message = hosted::textAt(obj, "msg");
        if (message.isEmpty()) message = hosted::textAt(obj, "error_description");
        if (message.isEmpty()) message = hosted::textAt(obj, "error");
        QString code = hosted::textAt(obj, "code");
        if (obj.contains("error_code")) code = hosted::textAt(obj, "error_code");
        // The older sign-in form {"error": "invalid_grant", "error_description": ...}.
        if (code.isEmpty() && obj.contains("error_description"))
            code = hosted::textAt(obj, "error");
        if (!message.isEmpty())
            return HostedError(message, status, code, hosted::textAt(obj, "details"),
                               hosted::textAt(obj, "hint"));
    }
    const QString raw = QString::fromUtf8(body).trimmed();
    if (!raw.isEmpty()) return HostedError(raw, status);
    return HostedError(reason.isEmpty() ? QStringLiteral("HTTP %1").arg(status) : reason, status);
}

QString HostedError::reason() const {
    if (_status == 0) return QStringLiteral("Il servizio online non risponde");
    if (_status == 401 || _status == 403)
        return QStringLiteral("Accesso al servizio online rifiutato");
    return message();
}

bool HostedError::isExpiredToken() const {
    const bool expired = message().contains(QLatin1String("expired"), Qt::CaseInsensitive);
    if (_status == 401) return expired;
    return _status == 403 && _code == QLatin1String("bad_jwt") && expired;
}

bool HostedError::isRefusedRefresh() const {
    static const QStringList refusals = {QStringLiteral("refresh_token_not_found"),
                                         QStringLiteral("refresh_token_already_used"),
                                         QStringLiteral("session_not_found"),
                                         QStringLiteral("session_expired"),
                                         QStringLiteral("user_not_found"),
                                         QStringLiteral("user_banned"),
                                         QStringLiteral("invalid_grant")};
    if (_status < 400 || _status >= 500 || _status == 408 || _status == 429) return false;
    return refusals.contains(_code);
}

} // namespace velmaro
