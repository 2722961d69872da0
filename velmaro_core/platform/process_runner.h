#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace velmaro {

// How a program run to its end went.
struct ProcessResult {
    int exitCode = -1;
    bool crashed = false;
    QByteArray output;      // standard output
    QByteArray errorOutput; // standard error
};

// Starts programs by path with a list of arguments, each handed over as one
// argument: no command interpreter ever reads them. Services take one so that
// tests can put a fake in its place.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;

    // Starts the program and returns once it runs, without waiting for its
    // end. Throws Exception when it cannot be started.
    virtual void startDetached(const QString &program, const QStringList &arguments,
                               const QString &workingFolder = {});
    // Runs the program to its end. Throws Exception when it cannot be started.
    virtual QCoro::Task<ProcessResult> run(QString program, QStringList arguments,
                                           QString workingFolder = {});

    // The runner of the real system.
    static ProcessRunner &system();
};

} // namespace velmaro
