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

// The user's text of an error: our own message without its class prefix,
// or "Errore imprevisto" for an exception that is not ours (its what() is a
// library's English). The full technical text goes to the console.
QString userText(const std::exception &e);
QString userText(std::exception_ptr e);
// The same for an error that travelled as its text form: "Exception: x" and
// "FormatException: x" give x; any other text stays as it is.
QString userText(const QString &textForm);

} // namespace velmaro
