// The desk program from its process start to its main window on the demo
// data, and its resident memory with the main window up, each next to a bare
// Qt Widgets program's first window (bare_widgets_window), side by side in
// one run. Both are started as processes and watched from outside: the time
// runs from the start to the line each writes at its first frame, the memory
// is read a second later. "own_work_ms" is the desk program's time less the
// splash screen's fixed 300 ms wait; "own_work_less_services_ms" leaves out
// as well the restarts of the local services that the splash screen waits
// for (their programs' own start, outside the desk program). After the
// rounds it prints the trace of the desk program's start steps
// (VELMARO_START_TRACE): when each came, in milliseconds after the process
// began, median over the rounds.
//
// It needs the demo's set-up (the stand-ins, VELMARO_HOME, a display):
//   scripts/demo --no-build --private-network -- build/bench/velmaro_start_bench
#include "bench/side_by_side.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The splash screen's fixed wait before it signs in and loads the members.
constexpr double splashWaitMs = 300;

// The start steps of every round, by name: milliseconds after the process began.
struct Trace {
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> at;

    void add(const QByteArray &output, qint64 startedAt) {
        static const QRegularExpression step(QStringLiteral("start step (.+) at (\\d+)"));
        auto it = step.globalMatch(QString::fromUtf8(output));
        while (it.hasNext()) {
            const auto m = it.next();
            const std::string name = m.captured(1).toStdString();
            if (!at.count(name)) order.push_back(name);
            at[name].push_back(double(m.captured(2).toLongLong() - startedAt));
        }
    }
    void note(const std::string &name, double ms) {
        if (!at.count(name)) order.push_back(name);
        at[name].push_back(ms);
    }
    void print() const {
        std::printf("\nstart steps of velmaro (ms after the process began, median of %zu rounds;"
                    " then since the step before):\n",
                    at.empty() ? size_t(0) : at.begin()->second.size());
        std::vector<std::string> byTime = order;
        std::stable_sort(byTime.begin(), byTime.end(), [this](const auto &a, const auto &b) {
            return bench::median(at.at(a)) < bench::median(at.at(b));
        });
        double before = 0;
        for (const std::string &name : byTime) {
            const double ms = bench::median(at.at(name));
            std::printf("  %-36s %8.1f  %+8.1f\n", name.c_str(), ms, ms - before);
            before = ms;
        }
        std::fflush(stdout);
    }
};

// When the program's trace says it reached a step, in its own clock's
// milliseconds; 0 without the step (the bare window writes none).
double stepMs(const QByteArray &output, const char *name) {
    const QRegularExpression step(QStringLiteral("start step %1 at (\\d+)")
                                      .arg(QRegularExpression::escape(QLatin1String(name))));
    const auto m = step.match(QString::fromUtf8(output));
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

double residentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// Starts the program, waits for the line it writes at its first window,
// reads its resident memory once it has settled, and asks it to end.
// Milliseconds to the line and megabytes, or nothing when it never came.
bench::Measures run(const QString &program, const QByteArray &line, double fixedWaitMs,
                    Trace *trace = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMARO_START_TRACE"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    double milliseconds = -1;
    while (clock.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(2);
        output += process.readAll();
        if (output.contains(line)) {
            milliseconds = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    double megabytes = 0;
    if (milliseconds >= 0) {
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1000)
            process.waitForReadyRead(50);
        megabytes = residentMb(process.processId());
    } else {
        qWarning("%s showed no window:\n%s", qPrintable(program), output.constData());
    }
    process.terminate(); // closes the window as a user would
    if (!process.waitForFinished(30000)) process.kill();
    process.waitForFinished();
    if (milliseconds < 0) return {};
    output += process.readAll();
    const double services =
        stepMs(output, "services restarted") - stepMs(output, "services restarting");
    if (trace) {
        trace->add(output, clock.msecsSinceReference());
        trace->note("main window painted", milliseconds);
    }
    return {milliseconds, megabytes, milliseconds - fixedWaitMs,
            milliseconds - fixedWaitMs - services};
}

void BM_StartToMainWindowVsBareWidgets(benchmark::State &state) {
    if (qEnvironmentVariableIsEmpty("VELMARO_HOME")) {
        state.SkipWithError("run it through scripts/demo (see the top of the file)");
        return;
    }
    const QDir here(QCoreApplication::applicationDirPath());
    const QString velmaro = here.filePath(QStringLiteral("../bin/velmaro"));
    const QString bare = here.filePath(QStringLiteral("bare_widgets_window"));
    Trace trace;
    bench::sideBySide(
        state, {"start_ms", "rss_mb", "own_work_ms", "own_work_less_services_ms"}, "velmaro",
        [&] { return run(velmaro, "velmaro: main window shown", splashWaitMs, &trace); }, "bare",
        [&] { return run(bare, "bare window shown", 0); });
    trace.print();
}
BENCHMARK(BM_StartToMainWindowVsBareWidgets)
    ->Iterations(11)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
