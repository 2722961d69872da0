#include "velmaro_core/platform/shell_utils.h"

#include "velmaro_core/platform/program_folder.h"
#include "velmaro_core/util/errors.h"

#include <QFileInfo>

namespace velmaro {

LocalService LocalService::backend() {
    return {QStringLiteral("VelmaroBackend"), programPath(QStringLiteral("backend/logs/log.txt")),
            programPath(QStringLiteral("backend/logs/error_log.txt"))};
}

LocalService LocalService::accessControl() {
    return {QStringLiteral("VelmaroAccessControlServer"),
            programPath(QStringLiteral("access_control_server/logs/log.txt")),
            programPath(QStringLiteral("access_control_server/logs/error_log.txt"))};
}

LocalService LocalService::backup() {
    return {QStringLiteral("VelmaroBackupManager"),
            programPath(QStringLiteral("backup_manager/log.txt")),
            programPath(QStringLiteral("backup_manager/error_log.txt"))};
}

namespace {
// "nssm.exe restart VelmaroBackend".
QString described(const QString &program, const QStringList &arguments) {
    QString text = QFileInfo(program).fileName();
    if (!arguments.isEmpty()) text += u' ' + arguments.join(u' ');
    return text;
}
// A plain function: GCC 12 rejects this braced list inside a coroutine.
QStringList restartCommand(const QString &serviceName) {
    return {ShellUtils::serviceManagerPath(), QStringLiteral("restart"), serviceName};
}
} // namespace

QString ShellUtils::serviceManagerPath() {
    return programPath(QStringLiteral("nssm/win64/nssm.exe"));
}

QCoro::Task<void> ShellUtils::runShellCommand(QStringList command, ProcessRunner &runner) {
    if (command.isEmpty()) throw Exception(QStringLiteral("Nessun programma da avviare"));
    const QString program = command.takeFirst();
    // Throws when the program cannot be started.
    const ProcessResult result = co_await runner.run(program, command);
    if (result.crashed)
        throw Exception(QStringLiteral("%1 si è interrotto").arg(described(program, command)));
    if (result.exitCode != 0)
        throw Exception(QStringLiteral("%1 è terminato con il codice %2")
                            .arg(described(program, command))
                            .arg(result.exitCode));
}

QCoro::Task<void> ShellUtils::restartService(QString serviceName, ProcessRunner &runner) {
    return runShellCommand(restartCommand(serviceName), runner);
}

QCoro::Task<void> ShellUtils::restartBackendService(ProcessRunner &runner) {
    return restartService(LocalService::backend().name, runner);
}

QCoro::Task<void> ShellUtils::restartBackupService(ProcessRunner &runner) {
    return restartService(LocalService::backup().name, runner);
}

QCoro::Task<void> ShellUtils::restartAccessControlServerService(ProcessRunner &runner) {
    return restartService(LocalService::accessControl().name, runner);
}

} // namespace velmaro
