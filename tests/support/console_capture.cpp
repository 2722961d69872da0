#include "tests/support/console_capture.h"

#include <QMutex>
#include <QtGlobal>

namespace testsupport {

namespace {
QMutex captureLock;
QStringList captured;
QtMessageHandler previousHandler = nullptr;

void capture(QtMsgType, const QMessageLogContext &, const QString &message) {
    QMutexLocker lock(&captureLock);
    captured << message;
}
} // namespace

ConsoleCapture::ConsoleCapture() {
    QMutexLocker lock(&captureLock);
    captured.clear();
    previousHandler = qInstallMessageHandler(capture);
}

ConsoleCapture::~ConsoleCapture() { qInstallMessageHandler(previousHandler); }

QStringList ConsoleCapture::messages() const {
    QMutexLocker lock(&captureLock);
    return captured;
}

} // namespace testsupport
