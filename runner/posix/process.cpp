#include "runner/process.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QSocketNotifier>
#include <QtEndian>
#include <QWidget>

#include <csignal>
#include <unistd.h>

// Outside Windows a program's output already goes where it was started, there
// is no COM, Qt places and scales the window, and the window manager draws
// the frame in its own theme.
namespace runner::process {

void attachConsole() {}

ComApartment::ComApartment() : _initialised(true) {}
ComApartment::~ComApartment() = default;

QStringList commandLineArguments(int argc, char **argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

struct WindowCreation::State {};
WindowCreation::WindowCreation() = default;
WindowCreation::~WindowCreation() = default;

namespace {
// Every size of an .ico file.
QIcon iconFromIcoFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    const auto at = [&bytes](qsizetype offset, qsizetype size) {
        return offset >= 0 && size >= 0 && offset + size <= bytes.size();
    };
    if (!at(0, 6)) return {};
    const int count = qFromLittleEndian<quint16>(bytes.constData() + 4);
    // Bitmap sizes by the ICO reader; PNG sizes by the PNG reader alone: the
    // ICO reader hands them to QImage::fromData, which loads every
    // image-format plugin to ask each whether it reads them.
    QImageReader bitmaps(path, "ico");
    bitmaps.setAutoDetectImageFormat(false);
    QIcon icon;
    for (int i = 0; i < count && at(6 + 16 * i, 16); ++i) {
        const char *entry = bytes.constData() + 6 + 16 * i;
        const qsizetype size = qFromLittleEndian<quint32>(entry + 8);
        const qsizetype offset = qFromLittleEndian<quint32>(entry + 12);
        if (!at(offset, size)) continue;
        QByteArray data = bytes.mid(offset, size);
        QImage image;
        if (data.startsWith("\x89PNG\r\n\x1a\n")) {
            QBuffer buffer(&data);
            QImageReader png(&buffer, "png");
            png.setAutoDetectImageFormat(false);
            image = png.read();
        } else if (bitmaps.jumpToImage(i)) {
            image = bitmaps.read();
        }
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
} // namespace

void prepareWindow(QWidget *window) {
    // The executable's icon on Windows; here it travels as a resource.
    window->setWindowIcon(iconFromIcoFile(QStringLiteral(":/runner/program.ico")));
}

namespace {
int stopPipe[2] = {-1, -1};

void noteStop(int) {
    const char byte = 1;
    // Only this is safe in a signal handler; the loop does the rest.
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}
} // namespace

void onStopRequest(std::function<void()> request) {
    if (stopPipe[0] >= 0 || ::pipe(stopPipe) != 0) return;
    auto *notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [request] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(stopPipe[0], &byte, 1);
        request();
    });
    struct sigaction action = {};
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
}

// The window manager decides about the focus; asking is all a program does.
void allowForeground() {}

void bringForward(QWidget *window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace runner::process
