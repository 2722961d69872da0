#pragma once

#include <QString>

#include <stdexcept>

namespace velmaro {

// Every error the programs raise with a message.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString &message)
        : std::runtime_error(message.toStdString()), _message(message) {}

    const QString &message() const { return _message; }
    // The text form, for the console: "Exception: " followed by the message.
    virtual QString text() const { return QStringLiteral("Exception: ") + _message; }
    // What the staff read (userText): the message, unless the error's own
    // words are a library's or a transport's.
    virtual QString reason() const { return _message; }

private:
    QString _message;
};

// A record could not be read from its JSON form.
class JsonError : public Exception {
public:
    using Exception::Exception;
    QString text() const override { return QStringLiteral("FormatException: ") + message(); }
    // The message names keys and types: a technician's words.
    QString reason() const override { return QStringLiteral("Dati ricevuti non validi"); }
};

// Technical text of any exception, for the console: our own text form, else
// what() as it stands.
QString errorText(const std::exception &e);
QString errorText(std::exception_ptr e);

} // namespace velmaro
