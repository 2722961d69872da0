// A test's servers, displays and programs end with it, however it ends:
// failed, crashed, or killed by ctest at its time-out. The test program runs
// itself as the child test, which starts an X display, a Python server and a
// program that daemonises, notes their ids and ends as each case says.
#include "tests/support/async.h"
#include "tests/support/python_server.h"
#include "tests/support/xvfb_display.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <thread>

using namespace std::chrono_literals;
using testsupport::waitUntil;

namespace {

constexpr char childEnding[] = "VELMARO_TEST_CHILD_ENDING";
constexpr char childNotes[] = "VELMARO_TEST_CHILD_NOTES";
const QString childTest = QStringLiteral("--gtest_filter=NothingLeftBehindChild.Test");

bool running(qint64 pid) {
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z"; // an ended one not yet reaped
}

std::string commandOf(qint64 pid) {
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll().replace('\0', ' ').toStdString()
                                             : std::string();
}

// The child: what it starts, noted one id per line, then "ready".
TEST(NothingLeftBehindChild, Test) {
    const QString ending = qEnvironmentVariable(childEnding);
    if (ending.isEmpty()) return; // run by the cases below
    QFile notes(qEnvironmentVariable(childNotes));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    testsupport::XvfbDisplay display;
    ASSERT_TRUE(display.start());
    notes.write(QByteArray::number(display.processId()) + '\n');
    testsupport::PythonServer server;
    ASSERT_TRUE(
        server.start({QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"),
                      QStringLiteral("--bind"), QStringLiteral("127.0.0.1")},
                     QStringLiteral(R"(port (\d+))")));
    notes.write(QByteArray::number(server.processId()) + '\n');
    qint64 daemon = 0;
    ASSERT_TRUE(
        QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("600")}, {}, &daemon));
    notes.write(QByteArray::number(daemon) + "\nready\n");

    if (ending == QStringLiteral("fails")) {
        ADD_FAILURE() << "the child test fails";
    } else if (ending == QStringLiteral("crashes")) {
        std::abort();
    } else { // hangs until ctest ends it
        for (;;)
            std::this_thread::sleep_for(1h);
    }
}

struct Ending {
    const char *name;
    bool underCtest;               // else run as ctest would, without its time-out
    bool supervisorKilled = false; // SIGKILL to the program ctest started, once all runs
};
void PrintTo(const Ending &ending, std::ostream *out) { *out << ending.name; }

class NothingLeftBehind : public ::testing::TestWithParam<Ending> {
protected:
    QList<qint64> noted(bool *ready) const {
        QFile file(dir.filePath(QStringLiteral("notes")));
        QList<qint64> pids;
        *ready = false;
        if (!file.open(QIODevice::ReadOnly)) return pids;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line == "ready") *ready = true;
            if (const qint64 pid = line.toLongLong(); pid > 0) pids << pid;
        }
        return pids;
    }

    QProcessEnvironment childEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(childEnding), QString::fromLatin1(GetParam().name));
        env.insert(QString::fromLatin1(childNotes), dir.filePath(QStringLiteral("notes")));
        return env;
    }

    // ctest on a test file of its own that runs the child with a time-out.
    void runUnderCtest(QProcess &ctest) const {
        QFile file(dir.filePath(QStringLiteral("CTestTestfile.cmake")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QStringList environment;
        const QProcessEnvironment env = childEnvironment();
        for (const QString &key :
             {QString::fromLatin1(childEnding), QString::fromLatin1(childNotes)})
            environment << key + QLatin1Char('=') + env.value(key);
        file.write(QStringLiteral("add_test(child \"%1\" \"%2\" --supervised)\n"
                                  "set_tests_properties(child PROPERTIES TIMEOUT 40 "
                                  "ENVIRONMENT \"%3\")\n")
                       .arg(QCoreApplication::applicationFilePath(), childTest,
                            environment.join(QLatin1Char(';')))
                       .toUtf8());
        file.close();
        ctest.setProcessChannelMode(QProcess::MergedChannels);
        ctest.start(QStringLiteral(CTEST_COMMAND_PATH), {QStringLiteral("--test-dir"), dir.path(),
                                                         QStringLiteral("--output-on-failure")});
    }

    void TearDown() override {
        // Whatever a failing case left is ended here, not left to the machine.
        bool ready = false;
        for (qint64 pid : noted(&ready))
            if (running(pid)) ::kill(pid_t(pid), SIGKILL);
    }

    QTemporaryDir dir;
};

TEST_P(NothingLeftBehind, WhatTheTestStartedEndsWithIt) {
    QProcess child;
    if (GetParam().underCtest) {
        runUnderCtest(child);
    } else {
        child.setProcessEnvironment(childEnvironment());
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {childTest, QStringLiteral("--supervised")});
    }
    if (GetParam().supervisorKilled) {
        bool ready = false;
        ASSERT_TRUE(waitUntil([&] { return noted(&ready), ready; }, 240s));
        ::kill(pid_t(child.processId()), SIGKILL);
    }
    ASSERT_TRUE(testsupport::waitForExit(child, 240s));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_FALSE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        << "the child test is to fail\n"
        << output.toStdString();
    if (GetParam().underCtest) {
        EXPECT_TRUE(output.contains(QStringLiteral("Timeout"))) << output.toStdString();
    }

    bool ready = false;
    const QList<qint64> pids = noted(&ready);
    ASSERT_TRUE(ready) << "the child did not start all it starts\n" << output.toStdString();
    ASSERT_EQ(pids.size(), 3);
    for (qint64 pid : pids)
        EXPECT_TRUE(waitUntil([&] { return !running(pid); }, 10s))
            << "still running: " << pid << " " << commandOf(pid);
}

INSTANTIATE_TEST_SUITE_P(Endings, NothingLeftBehind,
                         ::testing::Values(Ending{"fails", false}, Ending{"crashes", false},
                                           Ending{"hangs", true},
                                           Ending{"supervisorKilled", false, true}),
                         [](const ::testing::TestParamInfo<Ending> &ending) {
                             return std::string(ending.param.name);
                         });

} // namespace
