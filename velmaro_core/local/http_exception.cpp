#include "velmaro_core/local/http_exception.h"

namespace velmaro {

HttpException::HttpException(HttpErrorKind kind, std::optional<QString> message,
                             std::optional<HttpAnswer> answer)
    : Exception(message.value_or(QStringLiteral("null"))), _kind(kind),
      _hasMessage(message.has_value()), _answer(std::move(answer)) {}

std::optional<int> HttpException::statusCode() const {
    if (!_answer || _answer->status == 0) return std::nullopt;
    return _answer->status;
}

QString HttpException::text() const {
    return QStringLiteral("HttpException [") + enumName(_kind) + QStringLiteral("]: ") + message();
}

} // namespace velmaro
