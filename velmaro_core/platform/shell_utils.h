#pragma once

#include "velmaro_core/platform/process_runner.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace velmaro {

// One of the local services that run beside the desk program, with the log
// files its console shows (paths below the program folder).
struct LocalService {
    QString name; // the Windows service
    QString logFile;
    // Present while the service has something wrong to report.
    QString errorLogFile;

    static LocalService backend();
    static LocalService accessControl();
    static LocalService backup();
};

// Restarts of the local services through the service manager nssm, installed
// under the program folder. nssm is started as a program with its arguments,
// never through a command interpreter, and awaited without blocking the loop.
class ShellUtils {
public:
    // "nssm/win64/nssm.exe" below the program folder, on every system.
    static QString serviceManagerPath();

    // Runs the command (program, then its arguments) to its end; its output is
    // not read. Throws Exception when the program cannot be started or ends
    // with a status other than 0.
    static QCoro::Task<void> runShellCommand(QStringList command,
                                             ProcessRunner &runner = ProcessRunner::system());

    static QCoro::Task<void> restartBackendService(ProcessRunner &runner = ProcessRunner::system());
    static QCoro::Task<void> restartBackupService(ProcessRunner &runner = ProcessRunner::system());
    static QCoro::Task<void>
    restartAccessControlServerService(ProcessRunner &runner = ProcessRunner::system());
    // "nssm restart <service>".
    static QCoro::Task<void> restartService(QString serviceName,
                                            ProcessRunner &runner = ProcessRunner::system());
};

} // namespace velmaro
