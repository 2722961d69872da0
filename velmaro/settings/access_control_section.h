#pragma once

#include <QWidget>

namespace velmaro {

class ProcessDebugConsole;
class ProcessRunner;

// "Access Control": the access-control service's log console and restart.
class AccessControlSection : public QWidget {
    Q_OBJECT
public:
    explicit AccessControlSection(ProcessRunner &runner, QWidget *parent = nullptr);

    ProcessDebugConsole *console() const { return _console; }

private:
    ProcessDebugConsole *_console;
};

} // namespace velmaro
