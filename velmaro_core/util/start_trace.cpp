#include "velmaro_core/util/start_trace.h"

#include <QElapsedTimer>
#include <QtGlobal>

#include <cstdio>

namespace velmaro::startTrace {

void step(const char *name) {
    static const bool on = qEnvironmentVariableIsSet("VELMARO_START_TRACE");
    if (!on) return;
    QElapsedTimer now;
    now.start();
    // Straight to the console: the message handler may not be set yet.
    std::fprintf(stderr, "start step %s at %lld\n", name, now.msecsSinceReference());
    std::fflush(stderr);
}

} // namespace velmaro::startTrace
