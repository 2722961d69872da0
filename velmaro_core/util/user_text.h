#pragma once

#include "velmaro_core/util/errors.h"

#include <QString>

#include <exception>

namespace velmaro {

// An error whose message is for the desk and whose detail (a system call's
// error, a library's own text) only for a technician: the detail goes to the
// console, never on screen.
class DetailedError : public Exception {
public:
    DetailedError(const QString &message, const QString &detail)
        : Exception(message), _detail(detail) {}

    const QString &detail() const { return _detail; }

private:
    QString _detail;
};

// An error raised again with a text of its own ("Exception: " and the first
// one's text), keeping the first one so that its reason can still be told.
class WrappedError : public Exception {
public:
    WrappedError(const QString &message, std::exception_ptr cause)
        : Exception(message), _cause(std::move(cause)) {}
    const std::exception_ptr &cause() const { return _cause; }
    QString reason() const override;

private:
    std::exception_ptr _cause;
};

// What the staff (and a member at the gate) read about an error: the Italian
// reason, without the name of the error's class or the transport's own words
// ("Il servizio locale non risponde" for "HttpException [unknown]: Connection
// refused"); "Errore imprevisto" for an exception that is not ours (its what()
// is a library's English). The technical text goes to the console.
QString userText(const std::exception &e);
QString userText(std::exception_ptr e);
// The same for an error that travelled as its text form: "Exception: x" and
// "FormatException: x" give x; any other text stays as it is.
QString userText(const QString &textForm);

} // namespace velmaro
