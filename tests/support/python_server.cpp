#include "tests/support/python_server.h"

#include "tests/support/async.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace testsupport {

QString debianPython() {
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFileInfo::exists(system) ? system : QStringLiteral("python3");
}

PythonServer::~PythonServer() { stop(); }

bool PythonServer::start(const QStringList &arguments, const QString &ready,
                         std::chrono::milliseconds bound) {
    _process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    _process.setProcessEnvironment(env);
    _process.start(debianPython(), arguments);
    if (!_process.waitForStarted(int(bound.count()))) return false;
    const QRegularExpression pattern(ready);
    const bool found = waitUntil(
        [&] {
            read();
            for (const QByteArray &line : _lines) {
                const auto m = pattern.match(QString::fromUtf8(line));
                if (m.hasMatch()) {
                    _port = quint16(m.captured(1).toUInt());
                    return true;
                }
            }
            return _process.state() == QProcess::NotRunning;
        },
        bound);
    return found && _port != 0;
}

void PythonServer::stop() {
    if (_process.state() == QProcess::NotRunning) return;
    _process.kill();
    _process.waitForFinished(5000);
}

void PythonServer::read() {
    // Takes what the pipe holds now, without waiting for the event loop.
    while (_process.state() == QProcess::Running && _process.waitForReadyRead(0)) {
    }
    _pending += _process.readAll();
    qsizetype at;
    while ((at = _pending.indexOf('\n')) >= 0) {
        QByteArray line = _pending.left(at);
        if (line.endsWith('\r')) line.chop(1);
        _lines.append(line);
        _pending.remove(0, at + 1);
    }
}

const QList<QByteArray> &PythonServer::lines() {
    read();
    return _lines;
}

bool PythonServer::waitForLine(const std::function<bool(const QByteArray &)> &pred,
                               std::chrono::milliseconds bound) {
    return waitUntil(
        [&] {
            read();
            for (; _seen < _lines.size(); ++_seen)
                if (pred(_lines[_seen])) {
                    ++_seen;
                    return true;
                }
            return false;
        },
        bound);
}

} // namespace testsupport
