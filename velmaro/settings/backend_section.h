#pragma once

#include <QWidget>

#include <optional>

namespace uikit {
class TextField;
}

namespace velmaro {

class BackendPreferencesManager;
class ProcessDebugConsole;
class ProcessRunner;

// "Backend": the local backend's address, stored at every keystroke and used
// by the next request, over the backend's log console. A host that is not a
// plain host name or IP address, or a port outside 1-65535, shows the field's
// error and is not stored: the last good value stays in force.
class BackendSection : public QWidget {
    Q_OBJECT
public:
    BackendSection(BackendPreferencesManager &preferences, ProcessRunner &runner,
                   QWidget *parent = nullptr);

    uikit::TextField *ipField() const { return _ip; }
    uikit::TextField *portField() const { return _port; }
    ProcessDebugConsole *console() const { return _console; }

    // The port a text stands for: a whole number from 1 to 65535.
    static std::optional<int> portOf(const QString &text);

    static constexpr auto hostError = "Inserisci solo il nome host o l'indirizzo IP";
    static constexpr auto portError = "Inserisci una porta da 1 a 65535";

private:
    void _hostEdited(const QString &text);
    void _portEdited(const QString &text);

    BackendPreferencesManager &_preferences;
    uikit::TextField *_ip;
    uikit::TextField *_port;
    ProcessDebugConsole *_console;
};

} // namespace velmaro
