#pragma once

#include <QString>

#include <functional>

namespace standin {

// For a stand-in program's main: runs `start` (seeding, certificate, listen),
// which gives the port it listens on, 0 when it cannot. Returns 0 when it
// listens, else the exit code after saying why on the console: 2 for a bad
// seed or certificate file, 1 for a port that cannot be had.
int startListening(const QString &port, const std::function<quint16()> &start);

} // namespace standin
