// The baseline of velmaro_start_bench: a bare Qt Widgets program that shows a
// maximised window as the runner does and says so at its first frame; it
// ends when asked to (SIGTERM).
#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
int stopPipe[2];

void noteStop(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

class Window : public QWidget {
protected:
    bool event(QEvent *e) override {
        if (e->type() == QEvent::Paint && !_shown) {
            _shown = true;
            std::fprintf(stderr, "bare window shown\n");
        }
        return QWidget::event(e);
    }

private:
    bool _shown = false;
};
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (::pipe(stopPipe) != 0) return 1;
    QSocketNotifier stop(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &app, &QApplication::quit);
    std::signal(SIGTERM, noteStop);
    Window window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setGeometry(10, 10, 1280, 720);
    QTimer::singleShot(0, &window, [&window] { window.showMaximized(); });
    return app.exec();
}
