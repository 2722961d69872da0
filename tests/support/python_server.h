#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>

namespace testsupport {

// The Python that has the Debian modules the tests use (aiosmtpd, pyftpdlib):
// /usr/bin/python3 when present, else python3 from PATH.
QString debianPython();

// A server written in Python, run as a child process on 127.0.0.1. It is
// started with the arguments given and is ready once a line of its output
// (stdout or stderr) matches `ready`, whose first capture is the port it
// listens on. Its output stays readable through lines(); it is killed with
// the object.
class PythonServer {
public:
    PythonServer() = default;
    ~PythonServer();
    PythonServer(const PythonServer &) = delete;
    PythonServer &operator=(const PythonServer &) = delete;

    // Returns false (with the output so far in lines()) when the process
    // does not start or prints no matching line within the bound.
    bool start(const QStringList &arguments, const QString &ready,
               std::chrono::milliseconds bound = std::chrono::seconds(60));
    void stop();

    quint16 port() const { return _port; }
    // The server's process id, for a test that signals it (stops, resumes, kills).
    qint64 processId() const { return _process.processId(); }
    // Every complete output line so far (both channels, as they came).
    const QList<QByteArray> &lines();
    // Spins the event loop until a new line satisfies pred, or the bound passes.
    bool waitForLine(const std::function<bool(const QByteArray &)> &pred,
                     std::chrono::milliseconds bound = std::chrono::seconds(10));

private:
    void read();

    QProcess _process;
    QByteArray _pending;
    QList<QByteArray> _lines;
    qsizetype _seen = 0;
    quint16 _port = 0;
};

} // namespace testsupport
