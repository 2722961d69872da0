// The runner's steps after the QApplication exists, with a stand-in for the
// application library's entry point.
#include "runner/exit_code.h"
#include "runner/runner.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// What the stand-in application saw once the event loop had run the
// runner's first show.
struct Seen {
    QStringList arguments;
    QString title;
    bool visible = false;
    bool maximized = false;
    QList<int> iconSizes;
};
Seen seen;

QWidget *standInApplication(const QStringList &arguments) {
    seen = {};
    seen.arguments = arguments;
    auto *window = new QWidget;
    // Timers of the same loop fire in order: this one after the runner's
    // first show, which it schedules at once.
    QTimer::singleShot(50, window, [window] {
        seen.title = window->windowTitle();
        seen.visible = window->isVisible();
        seen.maximized = window->isMaximized();
        for (const QSize &s : window->windowIcon().availableSizes())
            seen.iconSizes << s.width();
        // Closed as the user closes it; the updater's window, never shown by
        // the runner, ends the program the way its application does.
        if (window->isVisible())
            window->close();
        else
            QCoreApplication::quit();
    });
    // Bound: a loop the close did not end fails the test instead of hanging it.
    QTimer::singleShot(10000, window, [] { QCoreApplication::exit(99); });
    return window;
}

QWidget *applicationThatCannotStart(const QStringList &) { return nullptr; }

struct Program {
    const char *name;
    const runner::ProgramValues &(*values)();
    QString title;
    bool shown;
    bool maximized;
};

class RunnerWindowTest : public ::testing::TestWithParam<Program> {
protected:
    // A program folder of its own: a monitor is one per folder.
    void SetUp() override { qputenv("VELMARO_HOME", QFile::encodeName(home.path())); }
    void TearDown() override { qunsetenv("VELMARO_HOME"); }
    QTemporaryDir home;
};

TEST_P(RunnerWindowTest, TitleAndFirstShowAreTheProgramsOwn) {
    const Program &p = GetParam();
    const int code = runner::runWindow(p.values(), &standInApplication,
                                       {QStringLiteral("--uno"), QStringLiteral("perché")});
    EXPECT_EQ(code, runner::exitNormal);
    EXPECT_EQ(seen.arguments, QStringList({"--uno", "perché"}));
    EXPECT_EQ(seen.title, p.title);
    EXPECT_EQ(seen.visible, p.shown);
    EXPECT_EQ(seen.maximized, p.maximized);
    // Every size of the program's icon file...
    EXPECT_EQ(seen.iconSizes, QList<int>({16, 20, 24, 32, 40, 48, 64, 256}));
    // ...read without loading the image-format plugins it does not need.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    QStringList plugins;
    for (const QByteArray &line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/") && !line.contains("libqico"))
            plugins << QString::fromUtf8(line.mid(line.lastIndexOf('/') + 1));
    plugins.removeDuplicates();
    EXPECT_TRUE(plugins.isEmpty()) << plugins.join(u' ').toStdString();
}

TEST_P(RunnerWindowTest, AnApplicationThatCannotStartEndsWithOne) {
    EXPECT_EQ(runner::runWindow(GetParam().values(), &applicationThatCannotStart, {}),
              runner::exitCannotStart);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, RunnerWindowTest,
    ::testing::Values(Program{"velmaro", &runner::velmaroValues, "Velmaro", true, true},
                      Program{"sorvik", &runner::sorvikValues, "Sorvik", true, false},
                      Program{"quorra_updater", &runner::quorraUpdaterValues, "quorra_updater",
                              false, false}),
    [](const ::testing::TestParamInfo<Program> &program) {
        return std::string(program.param.name);
    });

} // namespace
