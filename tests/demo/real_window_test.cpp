// The desk program for real: scripts/demo starts the stand-ins, writes the
// program folder and starts velmaro on a display of the test's own, in a
// network of its own so that its fixed ports meet no other run. The test
// waits for the main window, takes a picture of it, presses the menu's sync
// button (the demo switches both syncs on) and takes the picture of its end,
// asks the program to stop as the system would, and checks that it closed
// cleanly (the close-time backup taken) and that nothing the demo started is
// left running. Without a display the demo's own Xvfb outlives a stop sent to
// the whole demo. Asked for the entrance monitor, the demo starts it beside,
// and an entry pushed by the gate stand-in reaches its screen.
#include "tests/support/async.h"
#include "tests/support/xvfb_display.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <csignal>
#include <unistd.h>

using namespace std::chrono_literals;
using testsupport::waitUntil;

namespace {

bool running(qint64 pid) {
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0) return false;
    // An ended process that nobody has reaped is not running.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

qint64 pidIn(const QString &file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

QByteArray contentsOf(const QString &file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Points of the top-anchored menu column, in window coordinates, inside the
// left padding of two of its full-width buttons.
constexpr QPoint newSaleButton(20, 409), syncButton(20, 464);
const QColor syncSucceeded = QColor::fromRgb(0x16A34A), syncFailed = QColor::fromRgb(0xDC2626);

TEST(RealWindow, TheDemoBringsUpTheMainWindowAndTheProgramClosesCleanly) {
    testsupport::XvfbDisplay display;
    ASSERT_TRUE(display.start()) << "Xvfb did not start";
    QTemporaryDir home;

    QProcess demo;
    QProcessEnvironment env = display.environment(QProcessEnvironment::systemEnvironment());
    env.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(VELMARO_BINARY_DIR));
    demo.setProcessEnvironment(env);
    demo.setProcessChannelMode(QProcess::MergedChannels);
    // A process group of its own, to see whatever it would leave behind.
    demo.setChildProcessModifier([] { ::setpgid(0, 0); });
    QByteArray output;
    QObject::connect(&demo, &QProcess::readyRead, [&] { output += demo.readAll(); });
    demo.start(QStringLiteral(VELMARO_SOURCE_DIR "/scripts/demo"),
               {QStringLiteral("--no-build"), QStringLiteral("--private-network"),
                QStringLiteral("--home"), home.path()});
    ASSERT_TRUE(demo.waitForStarted());
    const pid_t group = pid_t(demo.processId());

    ASSERT_TRUE(waitUntil([&] { return output.contains("velmaro: main window shown"); }, 90s))
        << output.toStdString();
    quint64 window = 0;
    ASSERT_TRUE(waitUntil([&] { return (window = display.findWindow("Velmaro")) != 0; }))
        << output.toStdString();
    testsupport::spin(1500ms); // the update announcement and the gym's profile drawn
    const QString shot = display.grabWindow(window, QStringLiteral("velmaro_real_window"));
    ASSERT_FALSE(shot.isEmpty());
    const QImage picture(shot);
    EXPECT_GE(picture.width(), 1280);
    EXPECT_GE(picture.height(), 720);

    // The sync button, enabled: coloured as the new-sale button beside it.
    // No early return from here on: what the demo started is stopped below.
    const bool syncFound = picture.pixelColor(syncButton) == picture.pixelColor(newSaleButton);
    EXPECT_TRUE(syncFound) << "the sync button is not where the test presses it: "
                           << shot.toStdString();
    if (syncFound && display.click(window, syncButton + QPoint(86, 0))) {
        QColor sync;
        QString syncShot;
        // Both steps against the stand-ins, then green for 3 seconds.
        const bool ended = waitUntil(
            [&] {
                syncShot = display.grabWindow(window, QStringLiteral("velmaro_real_window_synced"));
                sync = QImage(syncShot).pixelColor(syncButton);
                return sync == syncSucceeded || sync == syncFailed;
            },
            60s);
        const std::string fendraLog = contentsOf(home.filePath("run/fendra.log")).toStdString();
        EXPECT_TRUE(ended) << syncShot.toStdString() << "\n" << fendraLog;
        EXPECT_EQ(sync, syncSucceeded) << syncShot.toStdString() << "\n" << fendraLog;
        EXPECT_NE(fendraLog.find("POST /api/usersAPI/deleteUser 200"), std::string::npos)
            << fendraLog;
        EXPECT_NE(fendraLog.find(R"(POST /api/usersAPI/createUser 200 {"Value":"{\")"),
                  std::string::npos)
            << fendraLog;
        EXPECT_NE(fendraLog.find(R"(\"success\":true)"), std::string::npos) << fendraLog;
    } else {
        ADD_FAILURE() << "the sync button could not be pressed";
    }

    // What the demo started, to check after the end that it is gone.
    const QList<qint64> started{pidIn(home.filePath("run/program.pid")),
                                pidIn(home.filePath("run/hosted.pid")),
                                pidIn(home.filePath("run/fendra.pid")),
                                pidIn(home.filePath("nssm/win64/VelmaroBackend.pid")),
                                pidIn(home.filePath("nssm/win64/VelmaroBackupManager.pid"))};
    for (qint64 pid : started)
        EXPECT_TRUE(running(pid)) << "pid " << pid << "\n" << output.toStdString();

    ::kill(group, SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return demo.state() == QProcess::NotRunning; }, 30s))
        << output.toStdString();
    EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(demo.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("velmaro exited with status 0")) << output.toStdString();

    QFile backups(home.filePath("backup_manager/log.txt"));
    ASSERT_TRUE(backups.open(QIODevice::ReadOnly));
    EXPECT_TRUE(backups.readAll().contains("backup taken")) << "the close-time backup";

    for (qint64 pid : started)
        EXPECT_FALSE(running(pid)) << "pid " << pid << " is still running";
    EXPECT_TRUE(waitUntil([&] { return ::kill(-group, 0) != 0; }, 5s))
        << "something of the demo's process group is still running";
}

TEST(RealWindow, WithoutADisplayAStopSentToTheWholeDemoClosesTheProgramCleanly) {
    QTemporaryDir home;
    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(VELMARO_BINARY_DIR));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    demo.setProcessEnvironment(env);
    demo.setProcessChannelMode(QProcess::MergedChannels);
    demo.setChildProcessModifier([] { ::setpgid(0, 0); });
    QByteArray output;
    QObject::connect(&demo, &QProcess::readyRead, [&] { output += demo.readAll(); });
    demo.start(QStringLiteral(VELMARO_SOURCE_DIR "/scripts/demo"),
               {QStringLiteral("--no-build"), QStringLiteral("--private-network"),
                QStringLiteral("--home"), home.path()});
    ASSERT_TRUE(demo.waitForStarted());
    const pid_t group = pid_t(demo.processId());
    const auto stop = qScopeGuard([&] {
        if (demo.state() != QProcess::NotRunning) ::kill(-group, SIGKILL);
        demo.waitForFinished(10000);
    });

    ASSERT_TRUE(waitUntil([&] { return output.contains("velmaro: main window shown"); }, 90s))
        << output.toStdString();
    EXPECT_TRUE(output.contains("no display: running under Xvfb")) << output.toStdString();
    const qint64 xvfb = pidIn(home.filePath("run/xvfb.pid"));
    EXPECT_TRUE(running(xvfb));

    // As a service manager or `timeout` stops a job: every process of the group
    // at once. The display must outlive the program's close.
    ::kill(-group, SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return demo.state() == QProcess::NotRunning; }, 30s))
        << output.toStdString();
    EXPECT_EQ(demo.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("velmaro exited with status 0")) << output.toStdString();
    EXPECT_TRUE(waitUntil([&] { return !running(xvfb); }, 5s)) << "the demo's Xvfb is left";
}

TEST(RealWindow, TheDemoStartsTheMonitorWhichShowsAnEntryFromTheGate) {
    testsupport::XvfbDisplay display;
    ASSERT_TRUE(display.start()) << "Xvfb did not start";
    QTemporaryDir home;

    QProcess demo;
    QProcessEnvironment env = display.environment(QProcessEnvironment::systemEnvironment());
    env.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(VELMARO_BINARY_DIR));
    demo.setProcessEnvironment(env);
    demo.setProcessChannelMode(QProcess::MergedChannels);
    demo.setChildProcessModifier([] { ::setpgid(0, 0); });
    QByteArray output;
    QObject::connect(&demo, &QProcess::readyRead, [&] { output += demo.readAll(); });
    // In place of the desk program, the gate: an entry every two seconds until the
    // test has seen one on the monitor. The ports live in the demo's network.
    const QString seen = home.filePath(QStringLiteral("run/seen"));
    demo.start(QStringLiteral(VELMARO_SOURCE_DIR "/scripts/demo"),
               {QStringLiteral("--no-build"), QStringLiteral("--private-network"),
                QStringLiteral("--home"), home.path(), QStringLiteral("sorvik"),
                QStringLiteral("--"), QStringLiteral("bash"), QStringLiteral("-c"),
                QStringLiteral("until [ -e \"$1\" ]; do \"$BUILD_DIR/standin/standin_gate\" "
                               "--port 3000 --cert \"$VELMARO_HOME/run/local.pem\" --user 1 "
                               ">/dev/null || exit 1; sleep 2; done"),
                QStringLiteral("gate"), seen});
    ASSERT_TRUE(demo.waitForStarted());
    const pid_t group = pid_t(demo.processId());
    // A stop request the way the system sends it, should the test end early.
    const auto stop = qScopeGuard([&] {
        if (demo.state() != QProcess::NotRunning) ::kill(-group, SIGTERM);
        demo.waitForFinished(30000);
    });

    quint64 window = 0;
    ASSERT_TRUE(waitUntil([&] { return (window = display.findWindow("Sorvik")) != 0; }, 60s))
        << output.toStdString();
    // The script may still be printing when the window comes up.
    EXPECT_TRUE(waitUntil([&] { return output.contains("standin_gate --port 3000 --cert"); }, 10s))
        << output.toStdString();
    // The result dialog's light card covers much of the dark screen.
    const bool shown = waitUntil(
        [&] {
            const QImage picture(display.grabWindow(window, QStringLiteral("sorvik_demo_window")));
            if (picture.isNull()) return false;
            int light = 0, all = 0;
            for (int y = 0; y < picture.height(); y += 10)
                for (int x = 0; x < picture.width(); x += 10, ++all)
                    light += qGray(picture.pixel(x, y)) > 180;
            return light * 4 > all;
        },
        60s);
    EXPECT_TRUE(shown) << "no entry on the monitor\n" << output.toStdString();
    QFile(seen).open(QIODevice::WriteOnly);

    ASSERT_TRUE(waitUntil([&] { return demo.state() == QProcess::NotRunning; }, 30s))
        << output.toStdString();
    EXPECT_EQ(demo.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(waitUntil([&] { return ::kill(-group, 0) != 0; }, 5s))
        << "something of the demo's process group is still running";
}

} // namespace
