#include "bench/support/standin_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace benchsupport {

StandInProcess::StandInProcess(const QString &certificate, const QString &key,
                               const QByteArray &seed, const QString &files) {
    QTemporaryFile seedFile;
    seedFile.setAutoRemove(false);
    if (!seedFile.open() || seedFile.write(seed) != seed.size()) return;
    _seedPath = seedFile.fileName();
    seedFile.close();

    QStringList arguments = {QStringLiteral("--port"), QStringLiteral("0"),
                             QStringLiteral("--cert"), certificate,
                             QStringLiteral("--key"),  key,
                             QStringLiteral("--seed"), _seedPath};
    if (!files.isEmpty()) arguments << QStringLiteral("--files") << files;
    _process = std::make_unique<QProcess>();
    _process->setProcessChannelMode(QProcess::MergedChannels);
    _process->start(QCoreApplication::applicationDirPath() +
                        QStringLiteral("/../standin/standin_local_backend"),
                    arguments);
    static const QRegularExpression listening(
        QStringLiteral("local backend stand-in on https://127\\.0\\.0\\.1:(\\d+)"));
    QElapsedTimer bound;
    bound.start();
    while (bound.elapsed() < 60000 && _process->state() != QProcess::NotRunning) {
        _process->waitForReadyRead(50);
        _output += _process->readAll();
        const auto match = listening.match(QString::fromUtf8(_output));
        if (match.hasMatch()) {
            _port = quint16(match.captured(1).toUInt());
            return;
        }
    }
}

StandInProcess::~StandInProcess() {
    if (_process) {
        _process->terminate();
        if (!_process->waitForFinished(10000)) _process->kill();
        _process->waitForFinished();
    }
    if (!_seedPath.isEmpty()) QFile::remove(_seedPath);
}

} // namespace benchsupport
