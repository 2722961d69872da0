#pragma once

#include "ui_kit/layout/card.h"
#include "velmaro_core/platform/process_runner.h"

#include <QCoro/QCoroTask>

#include <functional>

class QPlainTextEdit;

namespace uikit {
class Button;
class Icon;
} // namespace uikit

namespace velmaro {

struct LocalService;

// The console of one local service: its log, newest line first, and a
// button that restarts the service. The mark is red while the error log
// exists. Both files are read again at every rebuild (after a restart, or
// when the section holding it is built again); nothing watches them.
class ProcessDebugConsole : public uikit::Card {
    Q_OBJECT
public:
    using Restart = std::function<QCoro::Task<void>()>;

    ProcessDebugConsole(QString logFile, QString errorLogFile, Restart restart,
                        QWidget *parent = nullptr);
    // The service's own log files and its restart through the service manager.
    explicit ProcessDebugConsole(const LocalService &service,
                                 ProcessRunner &runner = ProcessRunner::system(),
                                 QWidget *parent = nullptr);

    void rebuild();

    bool showsError() const { return _error; }
    QString bodyText() const;
    uikit::Button *restartButton() const { return _restart; }

    // The text split at each line feed, the pieces in reverse order, joined
    // again with line feeds: a log written by appending shows its newest line
    // first (and a file ending with a line feed an empty first line).
    static QString reversedLines(const QString &text);
    // The tail of a longer log is shown, from its first whole line.
    static constexpr qint64 maxShownBytes = 1 << 20;

private:
    QCoro::Task<void> _runRestart();

    QString _logFile;
    QString _errorLogFile;
    Restart _restartService;
    uikit::Button *_restart;
    uikit::Icon *_mark;
    QPlainTextEdit *_body;
    bool _error = false;
};

} // namespace velmaro
