#pragma once

#include <QStringList>

namespace testsupport {

// Collects the program's console messages while alive, from any thread.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    QStringList messages() const;
};

} // namespace testsupport
