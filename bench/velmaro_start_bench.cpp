// The desk program from its process start to its main window on the demo
// data, and its resident memory with the main window up, each next to a bare
// Qt Widgets program's first window (bare_widgets_window), side by side in
// one run. Both are started as processes and watched from outside: the time
// runs from the start to the line each writes at its first frame, the memory
// is read a second later.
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

namespace {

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
bench::Measures run(const QString &program, const QByteArray &line) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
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
    return {milliseconds, megabytes};
}

void BM_StartToMainWindowVsBareWidgets(benchmark::State &state) {
    if (qEnvironmentVariableIsEmpty("VELMARO_HOME")) {
        state.SkipWithError("run it through scripts/demo (see the top of the file)");
        return;
    }
    const QDir here(QCoreApplication::applicationDirPath());
    const QString velmaro = here.filePath(QStringLiteral("../bin/velmaro"));
    const QString bare = here.filePath(QStringLiteral("bare_widgets_window"));
    bench::sideBySide(
        state, {"start_ms", "rss_mb"}, "velmaro",
        [&] { return run(velmaro, "velmaro: main window shown"); }, "bare",
        [&] { return run(bare, "bare window shown"); });
}
BENCHMARK(BM_StartToMainWindowVsBareWidgets)
    ->Iterations(11)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
