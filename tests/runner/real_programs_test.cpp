// The three programs as they ship, each the runner with its application
// library, on a display of the test's own with no outside service running.
#include "runner/exit_code.h"
#include "tests/support/async.h"
#include "tests/support/xvfb_display.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;
using testsupport::waitUntil;

namespace {

struct Program {
    const char *name;
    const char *path;
    QString title;
    // The window's state as the window manager is asked for it
    // (_NET_WM_STATE), "" for none.
    QString state;
};

class RealProgramTest : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.start()) << "Xvfb did not start";
        // The updater works in a folder named after it, beside the sending
        // program's.
        ASSERT_TRUE(QDir(home.path()).mkpath("quorra_updater"));
        ASSERT_TRUE(QDir(home.path()).mkpath("quorra_api"));
    }

    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    void writeInstallation() {
        QFile ini(QDir(home.path()).filePath("installation.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Outside services on a port where nothing listens.
        ini.write("[preferences]\npassphrase=passo-di-prova\n"
                  "[updater]\ncloudUrl=http://127.0.0.1:9\ncloudProject=prova\n"
                  "ftpHost=127.0.0.1\nftpPort=9\n");
    }

    void start(const char *path) {
        QProcessEnvironment env = display.environment(QProcessEnvironment::systemEnvironment());
        env.insert("VELMARO_HOME", home.path());
        env.remove("QT_QPA_PLATFORM_PLUGIN_PATH");
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(QDir(home.path()).filePath("quorra_updater"));
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QString::fromUtf8(path), {});
        ASSERT_TRUE(program.waitForStarted(60000));
    }

    QString x11(const QString &tool, const QStringList &arguments) const {
        QProcess process;
        process.setProcessEnvironment(
            display.environment(QProcessEnvironment::systemEnvironment()));
        process.start(tool, arguments);
        testsupport::waitForExit(process, 60s);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The program's top-level window: the one with this title and a class
    // (Qt's helper windows have none).
    QString window(const QString &title) const {
        const QRegularExpression line(QStringLiteral(R"(^\s*(0x[0-9a-f]+) "%1": \("[^"]+")")
                                          .arg(QRegularExpression::escape(title)),
                                      QRegularExpression::MultilineOption);
        return line.match(x11("xwininfo", {"-root", "-tree"})).captured(1);
    }

    QString output() { return log += QString::fromUtf8(program.readAll()); }

    // Whether the program handles a stop request (SIGTERM) by now: a window
    // on the display may come before the handler, and a stop that came first
    // would kill the program instead of closing it.
    bool catchesStop() const {
        QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
        if (!status.open(QIODevice::ReadOnly)) return false;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("SigCgt:"))
                return line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ull << (SIGTERM - 1));
        return false;
    }
    // Asks the program to stop as the system does, once it can hear it.
    void stop() {
        EXPECT_TRUE(waitUntil([&] { return catchesStop(); }, 60s)) << output().toStdString();
        program.terminate();
    }

    testsupport::XvfbDisplay display;
    QTemporaryDir home;
    QProcess program;
    QString log;
};

TEST_P(RealProgramTest, StartsWithItsTitleAndEndsWithZeroWhenClosed) {
    const Program &p = GetParam();
    writeInstallation();
    start(p.path);
    QString id;
    ASSERT_TRUE(waitUntil([&] { return !(id = window(p.title)).isEmpty(); }, 120s))
        << "no window \"" << p.title.toStdString() << "\"\n"
        << output().toStdString();
    // The first show comes with the event loop's first round.
    const auto stateOf = [&] {
        const QString text = x11("xprop", {"-id", id, "_NET_WM_STATE"});
        const QRegularExpression atoms(QStringLiteral("_NET_WM_STATE_[A-Z_]+"));
        QStringList found;
        for (const auto &m : atoms.globalMatch(text.section('=', 1)))
            found << m.captured(0);
        found.sort();
        return found.join(' ');
    };
    if (!p.state.isEmpty()) {
        EXPECT_TRUE(waitUntil([&] { return stateOf() == p.state; }, 10s));
    }
    testsupport::spin(300ms);
    EXPECT_EQ(stateOf(), p.state);
    EXPECT_FALSE(display.grabWindow(id.toULongLong(nullptr, 16), QStringLiteral("runner_") + p.name)
                     .isEmpty());

    // SIGTERM closes the window as the user does.
    stop();
    ASSERT_TRUE(testsupport::waitForExit(program, 120s)) << output().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), runner::exitNormal) << output().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Programs, RealProgramTest,
    ::testing::Values(Program{"velmaro", VELMARO_PATH, "Velmaro",
                              "_NET_WM_STATE_MAXIMIZED_HORZ _NET_WM_STATE_MAXIMIZED_VERT"},
                      Program{"sorvik", SORVIK_PATH, "Sorvik", ""},
                      // Shown by its application, minimised.
                      Program{"quorra_updater", QUORRA_UPDATER_PATH, "quorra_updater",
                              "_NET_WM_STATE_HIDDEN"}),
    [](const ::testing::TestParamInfo<Program> &program) {
        return std::string(program.param.name);
    });

TEST_F(RealProgramTest, TheMainProgramWithoutItsInstallationSettingsSaysWhyInItsWindow) {
    start(VELMARO_PATH);
    QString id;
    ASSERT_TRUE(waitUntil([&] { return !(id = window("Velmaro")).isEmpty(); }, 120s))
        << output().toStdString();
    EXPECT_TRUE(output().contains("installation.ini")) << log.toStdString();
    testsupport::spin(300ms);
    EXPECT_FALSE(
        display.grabWindow(id.toULongLong(nullptr, 16), QStringLiteral("runner_velmaro_stopped"))
            .isEmpty());

    // The window was made: closing it ends the program as any close does.
    stop();
    ASSERT_TRUE(testsupport::waitForExit(program, 120s)) << output().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), runner::exitNormal) << output().toStdString();
}

// The desk's "Sorvik" button pressed while the monitor runs: the second start
// brings the running monitor forward and ends, and one window stays.
TEST_F(RealProgramTest, ASecondMonitorBringsTheFirstForwardAndEnds) {
    writeInstallation();
    start(SORVIK_PATH);
    ASSERT_TRUE(waitUntil([&] { return !window("Sorvik").isEmpty(); }, 30s))
        << output().toStdString();

    QProcess second;
    second.setProcessEnvironment(program.processEnvironment());
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(SORVIK_PATH), {});
    ASSERT_TRUE(second.waitForFinished(20000));
    const QString secondLog = QString::fromUtf8(second.readAll());
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), runner::exitNormal) << secondLog.toStdString();
    EXPECT_TRUE(secondLog.contains("already running, brought forward")) << secondLog.toStdString();
    ASSERT_TRUE(waitUntil([&] { return output().contains("started again, coming forward"); }, 10s))
        << log.toStdString();

    const QRegularExpression windows(QStringLiteral(R"(^\s*0x[0-9a-f]+ "Sorvik": \(")"),
                                     QRegularExpression::MultilineOption);
    const QString tree = x11("xwininfo", {"-root", "-tree"});
    int monitors = 0;
    for (auto it = windows.globalMatch(tree); it.hasNext(); it.next())
        ++monitors;
    EXPECT_EQ(monitors, 1) << tree.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);

    // Ended, it no longer stands in the way of the next start.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(20000)) << output().toStdString();
    log.clear();
    start(SORVIK_PATH);
    ASSERT_TRUE(waitUntil([&] { return !window("Sorvik").isEmpty(); }, 30s))
        << output().toStdString();
}

// The build installed into a program folder of the test's own: each program
// starts from there with its window, on the libraries installed beside it.
class InstalledProgramTest : public RealProgramTest {
protected:
    static void SetUpTestSuite() {
        installed = new QTemporaryDir;
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(CMAKE_COMMAND_PATH),
                      {"--install", VELMARO_BINARY_DIR, "--prefix", installed->path()});
        install.waitForFinished(120000);
        installLog = QString::fromUtf8(install.readAll());
        installCode = install.exitStatus() == QProcess::NormalExit ? install.exitCode() : -1;
    }
    static void TearDownTestSuite() { delete installed; }
    static QString at(const char *relative) { return QDir(installed->path()).filePath(relative); }

    static QTemporaryDir *installed;
    static QString installLog;
    static int installCode;
};
QTemporaryDir *InstalledProgramTest::installed = nullptr;
QString InstalledProgramTest::installLog;
int InstalledProgramTest::installCode = -1;

TEST_F(InstalledProgramTest, EachProgramStartsFromTheProgramFolderOnItsInstalledLibrary) {
    ASSERT_EQ(installCode, 0) << installLog.toStdString();
    for (const char *file : {"installation.ini.template", "sorvik/audios/abbonamentoValido.mp3"})
        EXPECT_TRUE(QFile::exists(at(file))) << file;

    const struct {
        const char *program, *library, *title;
    } programs[] = {
        {"velmaro", "libvelmaro_app.so", "Velmaro"},
        {"sorvik/sorvik.exe", "sorvik/libsorvik_app.so", "Sorvik"},
        {"quorra/updater/quorra_updater", "quorra/updater/libquorra_updater_app.so",
         "quorra_updater"},
    };
    writeInstallation();
    for (const auto &p : programs) {
        SCOPED_TRACE(p.program);
        ASSERT_TRUE(QFile::exists(at(p.program)));
        log.clear();
        start(at(p.program).toUtf8().constData());
        ASSERT_TRUE(waitUntil([&] { return !window(p.title).isEmpty(); }, 120s))
            << output().toStdString();
        // Its application library is the installed one, not the build's.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
        ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        EXPECT_TRUE(mapped.contains(QFile::encodeName(at(p.library))));
        EXPECT_FALSE(mapped.contains(VELMARO_BINARY_DIR "/"));
        stop();
        ASSERT_TRUE(testsupport::waitForExit(program, 120s)) << output().toStdString();
        EXPECT_EQ(program.exitCode(), runner::exitNormal) << output().toStdString();
    }
}

} // namespace
