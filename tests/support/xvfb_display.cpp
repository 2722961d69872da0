#include "tests/support/xvfb_display.h"

#include "tests/support/async.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdio>

namespace testsupport {

XvfbDisplay::~XvfbDisplay() {
    if (_xvfb.state() == QProcess::NotRunning) return;
    _xvfb.terminate();
    if (!_xvfb.waitForFinished(5000)) {
        _xvfb.kill();
        _xvfb.waitForFinished(5000);
    }
}

bool XvfbDisplay::start(std::chrono::milliseconds bound) {
    // Xvfb picks a free display and writes its number on the descriptor given.
    // Without -noreset it resets whenever its last client leaves, and a
    // program connecting meanwhile (just after a window lookup) is refused.
    _xvfb.start(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                 QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1400x800x24"),
                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!_xvfb.waitForStarted(int(bound.count()))) return false;
    QByteArray out;
    const bool ready = waitUntil(
        [&] {
            out += _xvfb.readAllStandardOutput();
            return out.contains('\n') || _xvfb.state() == QProcess::NotRunning;
        },
        bound);
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ready || !ok) return false;
    _display = QStringLiteral(":%1").arg(number);
    return true;
}

QProcessEnvironment XvfbDisplay::environment(QProcessEnvironment base) const {
    base.insert(QStringLiteral("DISPLAY"), _display);
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    base.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return base;
}

quint64 XvfbDisplay::findWindow(const QString &title) const {
    QProcess xwininfo;
    xwininfo.setProcessEnvironment(environment(QProcessEnvironment::systemEnvironment()));
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!waitForExit(xwininfo)) return 0;
    const QString tree = QString::fromUtf8(xwininfo.readAllStandardOutput());
    const QRegularExpression line(
        QStringLiteral(R"(^\s*(0x[0-9a-f]+) "%1":)").arg(QRegularExpression::escape(title)),
        QRegularExpression::MultilineOption);
    const auto m = line.match(tree);
    return m.hasMatch() ? m.captured(1).toULongLong(nullptr, 16) : 0;
}

bool XvfbDisplay::click(quint64 window, QPoint at) const {
    QProcess xdotool;
    xdotool.setProcessEnvironment(environment(QProcessEnvironment::systemEnvironment()));
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                   QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                   QStringLiteral("1")});
    return waitForExit(xdotool) && xdotool.exitStatus() == QProcess::NormalExit &&
           xdotool.exitCode() == 0;
}

QString XvfbDisplay::grabWindow(quint64 window, const QString &name) const {
    const QString dir = QStringLiteral(VELMARO_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    // Another run may read or write the same picture meanwhile (a second
    // suite on the tree): the grab writes a file of its own, swapped in whole,
    // so that nobody reads a picture half written (its name ends in .png: the
    // grab takes the format from it).
    const QString temp = dir + QLatin1Char('/') + name +
                         QStringLiteral(".%1.tmp.png").arg(QCoreApplication::applicationPid());
    QProcess grab;
    grab.setProcessEnvironment(environment(QProcessEnvironment::systemEnvironment()));
    grab.start(QStringLiteral(X_WINDOW_GRAB_PATH), {QString::number(window), temp});
    const bool grabbed = waitForExit(grab, std::chrono::seconds(60)) &&
                         grab.exitStatus() == QProcess::NormalExit && grab.exitCode() == 0;
    if (!grabbed || std::rename(QFile::encodeName(temp).constData(),
                                QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        return {};
    }
    return path;
}

} // namespace testsupport
