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

// How the demo gets its network: one of its own, or, where the machine
// refuses to make one (unshare fails), free ports on the machine's.
struct Network {
    const char *name;
    bool refused;
};
const Network networks[] = {{"OfItsOwn", false}, {"RefusedSoFreePorts", true}};
void PrintTo(const Network &network, std::ostream *out) { *out << network.name; }

// scripts/demo in a network and a process group of its own (to see whatever
// it would leave behind), its output gathered as it comes.
struct DemoRun {
    QProcess process;
    QByteArray output;
    pid_t group = 0;
    QTemporaryDir tools;

    // Where unshare is refused: an unshare that fails first in the PATH.
    void refuseUnshare(QProcessEnvironment &env) {
        QFile fake(tools.filePath(QStringLiteral("unshare")));
        fake.open(QIODevice::WriteOnly);
        fake.write(
            "#!/bin/sh\necho 'unshare: unshare failed: Operation not permitted' >&2\nexit 1\n");
        fake.close();
        fake.setPermissions(fake.permissions() | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("PATH"),
                   tools.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    }

    bool start(QProcessEnvironment env, const QStringList &arguments, bool refused = false) {
        if (refused) refuseUnshare(env);
        env.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(VELMARO_BINARY_DIR));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
        QObject::connect(&process, &QProcess::readyRead, [this] { output += process.readAll(); });
        process.start(
            QStringLiteral(VELMARO_SOURCE_DIR "/scripts/demo"),
            QStringList{QStringLiteral("--no-build"), QStringLiteral("--private-network")} +
                arguments);
        if (!process.waitForStarted()) return false;
        group = pid_t(process.processId());
        return true;
    }

    // Until the demo writes `line`; false at once when it ends without it,
    // so that a start that failed shows its output instead of the bound.
    bool says(const char *line, std::chrono::seconds bound = std::chrono::seconds(180)) {
        waitUntil([&] { return output.contains(line) || process.state() == QProcess::NotRunning; },
                  bound);
        output += process.readAll();
        return output.contains(line);
    }
};

// Points of the top-anchored menu column, in window coordinates, inside the
// left padding of two of its full-width buttons.
constexpr QPoint newSaleButton(20, 409), syncButton(20, 464);
const QColor syncSucceeded = QColor::fromRgb(0x12883E), syncFailed = QColor::fromRgb(0xDC2626);

class RealWindow : public ::testing::TestWithParam<Network> {};

std::string networkName(const ::testing::TestParamInfo<Network> &info) { return info.param.name; }

// The cases of one test run at once and take their pictures at about the same
// moment: each case its own file, or one would look at the other's picture.
QString shotName(const char *picture) {
    return QString::fromLatin1(picture) + QLatin1Char('_') +
           QString::fromLatin1(RealWindow::GetParam().name);
}

TEST_P(RealWindow, TheDemoBringsUpTheMainWindowAndTheProgramClosesCleanly) {
    testsupport::XvfbDisplay display;
    ASSERT_TRUE(display.start()) << "Xvfb did not start";
    QTemporaryDir home;

    DemoRun demo;
    QProcessEnvironment env = display.environment(QProcessEnvironment::systemEnvironment());
    // The sync button stays green until the test has looked at it.
    env.insert(QStringLiteral("VELMARO_TEST_SYNC_RESULT_MS"), QStringLiteral("600000"));
    ASSERT_TRUE(demo.start(env, {QStringLiteral("--home"), home.path()}, GetParam().refused));
    const auto stop = qScopeGuard([&] {
        if (demo.process.state() != QProcess::NotRunning) ::kill(-demo.group, SIGTERM);
        testsupport::waitForExit(demo.process, 120s);
    });

    ASSERT_TRUE(demo.says("velmaro: main window shown")) << demo.output.toStdString();
    EXPECT_EQ(demo.output.contains("the stand-ins on free ports"), GetParam().refused)
        << demo.output.toStdString();
    quint64 window = 0;
    ASSERT_TRUE(waitUntil([&] { return (window = display.findWindow("Velmaro")) != 0; }))
        << demo.output.toStdString();
    testsupport::spin(1500ms); // the update announcement and the gym's profile drawn
    const QString shot = display.grabWindow(window, shotName("velmaro_real_window"));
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
        // Both steps against the stand-ins, then green.
        const bool ended = waitUntil(
            [&] {
                syncShot = display.grabWindow(window, shotName("velmaro_real_window_synced"));
                sync = QImage(syncShot).pixelColor(syncButton);
                return sync == syncSucceeded || sync == syncFailed;
            },
            120s);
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
        EXPECT_TRUE(running(pid)) << "pid " << pid << "\n" << demo.output.toStdString();

    ::kill(demo.group, SIGTERM);
    ASSERT_TRUE(testsupport::waitForExit(demo.process, 120s)) << demo.output.toStdString();
    EXPECT_EQ(demo.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(demo.process.exitCode(), 0) << demo.output.toStdString();
    EXPECT_TRUE(demo.output.contains("velmaro exited with status 0")) << demo.output.toStdString();

    QFile backups(home.filePath("backup_manager/log.txt"));
    ASSERT_TRUE(backups.open(QIODevice::ReadOnly));
    EXPECT_TRUE(backups.readAll().contains("backup taken")) << "the close-time backup";

    for (qint64 pid : started)
        EXPECT_FALSE(running(pid)) << "pid " << pid << " is still running";
    EXPECT_TRUE(waitUntil([&] { return ::kill(-demo.group, 0) != 0; }, 30s))
        << "something of the demo's process group is still running";
}

TEST(RealWindowWithoutDisplay, AStopSentToTheWholeDemoClosesTheProgramCleanly) {
    QTemporaryDir home;
    DemoRun demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    ASSERT_TRUE(demo.start(env, {QStringLiteral("--home"), home.path()}));
    const auto stop = qScopeGuard([&] {
        if (demo.process.state() != QProcess::NotRunning) ::kill(-demo.group, SIGKILL);
        demo.process.waitForFinished(10000);
    });

    ASSERT_TRUE(demo.says("velmaro: main window shown")) << demo.output.toStdString();
    EXPECT_TRUE(demo.output.contains("no display: running under Xvfb"))
        << demo.output.toStdString();
    const qint64 xvfb = pidIn(home.filePath("run/xvfb.pid"));
    EXPECT_TRUE(running(xvfb));

    // As a service manager or `timeout` stops a job: every process of the group
    // at once. The display must outlive the program's close.
    ::kill(-demo.group, SIGTERM);
    ASSERT_TRUE(testsupport::waitForExit(demo.process, 120s)) << demo.output.toStdString();
    EXPECT_EQ(demo.process.exitCode(), 0) << demo.output.toStdString();
    EXPECT_TRUE(demo.output.contains("velmaro exited with status 0")) << demo.output.toStdString();
    EXPECT_TRUE(waitUntil([&] { return !running(xvfb); }, 30s)) << "the demo's Xvfb is left";
}

TEST_P(RealWindow, TheDemoStartsTheMonitorWhichShowsAnEntryFromTheGate) {
    testsupport::XvfbDisplay display;
    ASSERT_TRUE(display.start()) << "Xvfb did not start";
    QTemporaryDir home;

    DemoRun demo;
    // In place of the desk program, the gate: an entry every two seconds until the
    // test has seen one on the monitor, at the local backend's port in the demo.
    const QString seen = home.filePath(QStringLiteral("run/seen"));
    QProcessEnvironment env = display.environment(QProcessEnvironment::systemEnvironment());
    // The monitor keeps each result up until the test has looked.
    env.insert(QStringLiteral("SORVIK_TEST_RESULT_MS"), QStringLiteral("600000"));
    ASSERT_TRUE(demo.start(
        env,
        {QStringLiteral("--home"), home.path(), QStringLiteral("sorvik"), QStringLiteral("--"),
         QStringLiteral("bash"), QStringLiteral("-c"),
         QStringLiteral("until [ -e \"$1\" ]; do \"$BUILD_DIR/standin/standin_gate\" "
                        "--port \"$DEMO_LOCAL_PORT\" --cert \"$VELMARO_HOME/run/local.pem\" "
                        "--user 1 >/dev/null || exit 1; sleep 2; done"),
         QStringLiteral("gate"), seen},
        GetParam().refused));
    // A stop request the way the system sends it, should the test end early.
    const auto stop = qScopeGuard([&] {
        if (demo.process.state() != QProcess::NotRunning) ::kill(-demo.group, SIGTERM);
        testsupport::waitForExit(demo.process, 120s);
    });

    quint64 window = 0;
    ASSERT_TRUE(waitUntil([&] { return (window = display.findWindow("Sorvik")) != 0; }, 180s))
        << demo.output.toStdString();
    // The script may still be printing when the window comes up.
    EXPECT_TRUE(waitUntil([&] { return demo.output.contains("standin_gate --port"); }, 30s))
        << demo.output.toStdString();
    // The result dialog's light card covers much of the dark screen.
    const bool shown = waitUntil(
        [&] {
            const QImage picture(display.grabWindow(window, shotName("sorvik_demo_window")));
            if (picture.isNull()) return false;
            int light = 0, all = 0;
            for (int y = 0; y < picture.height(); y += 10)
                for (int x = 0; x < picture.width(); x += 10, ++all)
                    light += qGray(picture.pixel(x, y)) > 180;
            return light * 4 > all;
        },
        120s);
    EXPECT_TRUE(shown) << "no entry on the monitor\n" << demo.output.toStdString();
    QFile(seen).open(QIODevice::WriteOnly);

    ASSERT_TRUE(testsupport::waitForExit(demo.process, 120s)) << demo.output.toStdString();
    EXPECT_EQ(demo.process.exitCode(), 0) << demo.output.toStdString();
    EXPECT_TRUE(waitUntil([&] { return ::kill(-demo.group, 0) != 0; }, 30s))
        << "something of the demo's process group is still running";
}

INSTANTIATE_TEST_SUITE_P(Network, RealWindow, ::testing::ValuesIn(networks), networkName);

} // namespace
