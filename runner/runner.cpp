#include "runner/runner.h"

#include "runner/exit_code.h"
#include "runner/initial_window.h"
#include "runner/process.h"
#include "runner/single_instance.h"
#include "velmaro_core/platform/freed_memory.h"
#include "velmaro_core/platform/program_folder.h"
#include "velmaro_core/util/start_trace.h"

#include <QApplication>
#include <QtDebug>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace runner {

void registerPlugins(const ProgramValues &values) {
    qApp->setProperty("platformServices", values.services);
}

int runWindow(const ProgramValues &values, AppEntry entry, const QStringList &arguments) {
    std::unique_ptr<SingleInstance> instance;
    if (values.singleInstance) {
        instance = std::make_unique<SingleInstance>(
            SingleInstance::keyFor(values.name, velmaro::programFolder()));
        if (!instance->claim()) {
            qInfo().noquote() << values.name + QStringLiteral(": already running, brought forward");
            return exitNormal;
        }
    }
    std::unique_ptr<QWidget> window(entry(arguments));
    if (!window) return exitCannotStart;
    velmaro::startTrace::step("window made");
    window->setWindowTitle(values.title);
    // Logical pixels: Qt scales them by the monitor's DPI.
    window->setGeometry(InitialWindow::x, InitialWindow::y, InitialWindow::width,
                        InitialWindow::height);
    {
        process::WindowCreation creation;
        window->winId();
    }
    process::prepareWindow(window.get());
    registerPlugins(values);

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
    if (instance)
        QObject::connect(instance.get(), &SingleInstance::forwardRequested, shown,
                         [shown, &values] {
                             qInfo().noquote()
                                 << values.name + QStringLiteral(": started again, coming forward");
                             process::bringForward(shown);
                         });
    // The program ends with its last window. Qt's own quit on that (a posted
    // event that may still be refused) was seen to leave the loop running
    // now and then, the window gone and the process idle: end it here.
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, qApp,
                     [] { QCoreApplication::exit(exitNormal); });
    const int code = QApplication::exec();
    window.reset();
    return code;
}

int run(int argc, char **argv, const ProgramValues &values, AppEntry entry) {
    velmaro::startTrace::step("runner entered");
    // Before QApplication starts its first thread: the limit is read once.
    velmaro::shareOneHeapAcrossThreads();
    process::attachConsole();
    process::ComApartment com;
    const QStringList arguments = process::commandLineArguments(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(values.name);
    QApplication::setApplicationVersion(values.version);
    velmaro::startTrace::step("application made");
    return runWindow(values, entry, arguments);
}

} // namespace runner
