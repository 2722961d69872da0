#include "velmaro_core/platform/process_runner.h"

#include "velmaro_core/util/errors.h"
#include "velmaro_core/util/user_text.h"

#include <QProcess>

#include <QCoro/QCoroSignal>

#include <memory>

namespace velmaro {

namespace {
// Qt's reason ("execve: No such file or directory") is for the console.
DetailedError notStarted(const QString &program, const QString &reason) {
    return DetailedError(
        QStringLiteral("Impossibile avviare %1: programma mancante o non eseguibile").arg(program),
        reason);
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

QCoro::Task<ProcessResult> ProcessRunner::run(QString program, QStringList arguments,
                                              QString workingFolder) {
    // Deleted later: the last state change is awaited inside its own signal.
    std::unique_ptr<QProcess, void (*)(QProcess *)> process(new QProcess,
                                                            [](QProcess *p) { p->deleteLater(); });
    if (!workingFolder.isEmpty()) process->setWorkingDirectory(workingFolder);
    process->start(program, arguments);
    // A program that cannot start and one that ends both come back to
    // NotRunning (waiting for "started" alone would hang on the first).
    while (process->state() != QProcess::NotRunning)
        co_await qCoro(process.get(), &QProcess::stateChanged);
    if (process->error() == QProcess::FailedToStart)
        throw notStarted(program, process->errorString());
    ProcessResult result;
    result.crashed = process->exitStatus() == QProcess::CrashExit;
    result.exitCode = process->exitCode();
    result.output = process->readAllStandardOutput();
    result.errorOutput = process->readAllStandardError();
    co_return result;
}

ProcessRunner &ProcessRunner::system() {
    static ProcessRunner runner;
    return runner;
}

} // namespace velmaro
