#pragma once

#include <QString>

#include <stdexcept>

namespace velmaro {

// Every error the programs raise with a message. Screens show `text()`.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString &message)
        : std::runtime_error(message.toStdString()), _message(message) {}

    const QString &message() const { return _message; }
    // The text form shown to the staff: "Exception: " followed by the message.
    virtual QString text() const { return QStringLiteral("Exception: ") + _message; }

private:
    QString _message;
};

// A record could not be read from its JSON form.
class JsonError : public Exception {
public:
    using Exception::Exception;
    QString text() const override { return QStringLiteral("FormatException: ") + message(); }
};

// Text of any exception for a toast: our own text form, else what() as it stands.
QString errorText(const std::exception &e);
QString errorText(std::exception_ptr e);

} // namespace velmaro
