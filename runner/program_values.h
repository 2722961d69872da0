#pragma once

#include "runner/program_identity.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace runner {

// How the runner shows the program's window once the event loop runs.
enum class FirstShow { Maximized, Normal, None };

// The application library's one entry point: builds the program's top-level
// window (not shown yet) from the command-line arguments, or returns null when
// the program cannot start.
using AppEntry = QWidget *(*)(const QStringList &arguments);

// What differs between the three programs; everything else is one runner.
struct ProgramValues {
    QString name;    // executable and application name
    QString title;   // window title
    QString version; // file and product version, "2.7.0+1"
    FirstShow firstShow;
    bool forceRedraw;
    QStringList services; // platform services the program uses, in registration order
    // A second start brings the running copy forward and ends.
    bool singleInstance;
};

const ProgramValues &velmaroValues();
const ProgramValues &sorvikValues();
const ProgramValues &quorraUpdaterValues();

} // namespace runner
