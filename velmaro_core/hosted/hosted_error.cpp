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
        if (!message.isEmpty())
            return HostedError(message, status, code, hosted::textAt(obj, "details"),
                               hosted::textAt(obj, "hint"));
    }
    const QString raw = QString::fromUtf8(body).trimmed();
    if (!raw.isEmpty()) return HostedError(raw, status);
    return HostedError(reason.isEmpty() ? QStringLiteral("HTTP %1").arg(status) : reason, status);
}

} // namespace velmaro
