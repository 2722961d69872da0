#pragma once

#include <QString>
#include <QStringList>

namespace velmaro {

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

    // The runner of the real system.
    static ProcessRunner &system();
};

} // namespace velmaro
