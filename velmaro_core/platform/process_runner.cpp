#include "velmaro_core/platform/process_runner.h"

#include "velmaro_core/util/errors.h"

#include <QProcess>

namespace velmaro {

namespace {
Exception notStarted(const QString &program, const QString &reason) {
    return Exception(QStringLiteral("Impossibile avviare %1: %2").arg(program, reason));
}
} // namespace

void ProcessRunner::startDetached(const QString &program, const QStringList &arguments,
                                  const QString &workingFolder) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
    if (!process.startDetached()) throw notStarted(program, process.errorString());
}

ProcessRunner &ProcessRunner::system() {
    static ProcessRunner runner;
    return runner;
}

} // namespace velmaro
