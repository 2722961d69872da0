#pragma once

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>

namespace testsupport {

// A virtual X display (Xvfb) of its own, for running a program's real window
// in a test and taking a picture of it. Stopped with the object.
class XvfbDisplay {
public:
    XvfbDisplay() = default;
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    // False when Xvfb is missing or does not come up within the bound.
    bool start(std::chrono::milliseconds bound = std::chrono::seconds(60));
    // ":<n>"
    QString display() const { return _display; }
    qint64 processId() const { return _xvfb.processId(); }
    // The environment for a program on this display (Qt on X11).
    QProcessEnvironment environment(QProcessEnvironment base) const;

    // The id of the top-level window with this title, 0 while there is none.
    quint64 findWindow(const QString &title) const;
    // Moves the pointer to a point of the window (in its own coordinates) and
    // clicks the left button there; false when the click was not delivered.
    bool click(quint64 window, QPoint at) const;
    // Saves the window as screenshots/<name>.png in the build tree and returns
    // the path; empty when it could not. The file is replaced whole; cases
    // that run at once need names of their own.
    QString grabWindow(quint64 window, const QString &name) const;

private:
    QProcess _xvfb;
    QString _display;
};

} // namespace testsupport
