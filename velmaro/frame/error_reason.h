#pragma once

#include "velmaro_core/util/errors.h"

#include <QString>

#include <exception>

namespace velmaro {

// An error raised again with a text of its own ("Exception: " and the first
// one's text), keeping the first one so that its reason can still be told.
class WrappedError : public Exception {
public:
    WrappedError(const QString &message, std::exception_ptr cause)
        : Exception(message), _cause(std::move(cause)) {}
    const std::exception_ptr &cause() const { return _cause; }

private:
    std::exception_ptr _cause;
};

// What the desk reads about an error: the Italian reason, without the name of
// the error's class or the transport's own words ("Il servizio locale non
// risponde" for "HttpException [connectionError]: ..."). The technical text
// stays for the console (errorText).
QString errorReason(std::exception_ptr error);
QString errorReason(const std::exception &error);

} // namespace velmaro
