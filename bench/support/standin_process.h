#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <memory>

namespace benchsupport {

// The local backend stand-in in a process of its own, as the desk meets the
// real backend: its work does not share the measured program's event loop.
// It listens on a free port of 127.0.0.1 with the given certificate, seeded
// from `seed` (JSON text), its member files in `files` when given.
class StandInProcess {
public:
    StandInProcess(const QString &certificate, const QString &key, const QByteArray &seed,
                   const QString &files = {});
    ~StandInProcess();
    StandInProcess(const StandInProcess &) = delete;
    StandInProcess &operator=(const StandInProcess &) = delete;

    // 0 when it did not start; what it wrote is in output().
    quint16 port() const { return _port; }
    QByteArray output() const { return _output; }

private:
    QString _seedPath;
    std::unique_ptr<QProcess> _process;
    quint16 _port = 0;
    QByteArray _output;
};

} // namespace benchsupport
