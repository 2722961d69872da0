#include "runner/process.h"
#include "runner/program_values.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace runner {

int run(int argc, char **argv, const ProgramValues &values, AppEntry entry) {
    process::attachConsole();
    process::ComApartment com;
    const QStringList arguments = process::commandLineArguments(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(values.name);
    QApplication::setApplicationVersion(values.version);

    std::unique_ptr<QWidget> window(entry(arguments));
    if (!window) return 1;
    window->setWindowTitle(values.title);
    // Logical pixels: Qt scales them by the monitor's DPI.
    window->setGeometry(10, 10, 1280, 720);
    process::updateTheme(static_cast<quintptr>(window->winId()));

    QWidget *shown = window.get();
    const bool redraw = values.forceRedraw;
    switch (values.firstShow) {
    case FirstShow::Maximized:
        QTimer::singleShot(0, shown, [shown, redraw] {
            shown->showMaximized();
            if (redraw) shown->update();
        });
        break;
    case FirstShow::Normal:
        QTimer::singleShot(0, shown, [shown, redraw] {
            shown->show();
            if (redraw) shown->update();
        });
        break;
    case FirstShow::None: // the application shows its window itself
        break;
    }
    process::onStopRequest([shown] { shown->close(); });
    const int code = app.exec();
    window.reset();
    return code;
}

} // namespace runner
