#include "sorvik/window_manager.h"
#include "sorvik/window_placement.h"

#include "tests/support/async.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace sorvik;

namespace {

Display display(const QString &id, int w, int h, std::optional<int> x = 0,
                std::optional<int> y = 0) {
    return {id, QSize(w, h), x, y};
}

struct PlacementCase {
    const char *name;
    QList<Display> displays;
    QString primary;
    Placement expected;
};

std::string nameOf(const ::testing::TestParamInfo<PlacementCase> &p) { return p.param.name; }

class PlacementTable : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTable, ChoosesTheDisplayAndThePosition) {
    const PlacementCase &c = GetParam();
    Display primary;
    for (const Display &d : c.displays)
        if (d.id == c.primary) primary = d;
    EXPECT_EQ(placementFor(c.displays, primary), c.expected);
}

const Display a = display("A", 1920, 1080);

INSTANTIATE_TEST_SUITE_P(
    Displays, PlacementTable,
    ::testing::Values(
        PlacementCase{"OneDisplay", {a}, "A", {}},
        PlacementCase{
            "PrimaryAndB", {a, display("B", 1280, 1024, 1920, 0)}, "A", {true, {2160, 212}}},
        PlacementCase{"FirstNonPrimaryInListOrder",
                      {a, display("C", 1024, 768, -1024, 0), display("B", 1280, 1024, 1920, 0)},
                      "A",
                      {true, {-912, 84}}},
        PlacementCase{"AllReportThePrimaryId", {a, display("A", 1280, 1024, 1920, 0)}, "A", {}},
        PlacementCase{"AbsentVisiblePositionIsZero",
                      {a, display("B", 1600, 900, std::nullopt, std::nullopt)},
                      "A",
                      {true, {400, 150}}}),
    nameOf);

// Records what placement asks of the window, in order.
class RecordingHost : public WindowHost {
public:
    RecordingHost(QList<Display> list, QStringList *log, bool failListing = false)
        : _list(std::move(list)), _log(log), _failListing(failListing) {}
    QList<Display> displays() override {
        if (_failListing) throw std::runtime_error("no screen information");
        return _list;
    }
    Display primaryDisplay() override { return _list.value(0); }
    void makeReady() override { *_log << "ready"; }
    void move(QPoint p) override { *_log << QStringLiteral("move %1,%2").arg(p.x()).arg(p.y()); }
    void show() override { *_log << "show"; }
    bool isFullScreen() override { return _full; }
    void setFullScreen() override {
        _full = true;
        *_log << "fullscreen";
    }
    void maximize() override { *_log << "maximize"; }

private:
    QList<Display> _list;
    QStringList *_log;
    bool _failListing;
    bool _full = false;
};

QStringList console;
void captureConsole(QtMsgType, const QMessageLogContext &, const QString &text) { console << text; }

TEST(WindowManagerTest, SecondDisplayGetsTheWindowThenFullScreenAfterAPause) {
    QStringList log;
    WindowManager manager(
        std::make_unique<RecordingHost>(QList{a, display("B", 1280, 1024, 1920, 0)}, &log));
    manager.initWindowManager();
    EXPECT_EQ(log, (QStringList{"ready", "move 2160,212", "show"}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.size() == 4; }));
    EXPECT_EQ(log.last(), u"fullscreen");
}

TEST(WindowManagerTest, OneDisplayIsMaximised) {
    QStringList log;
    WindowManager manager(std::make_unique<RecordingHost>(QList{a}, &log));
    manager.initWindowManager();
    EXPECT_EQ(log, (QStringList{"ready", "show", "maximize"}));
}

TEST(WindowManagerTest, AFailureIsWrittenAndThePrimaryDisplayServes) {
    QStringList log;
    WindowManager manager(std::make_unique<RecordingHost>(QList{a}, &log, true));
    console.clear();
    const auto previous = qInstallMessageHandler(captureConsole);
    manager.initWindowManager();
    qInstallMessageHandler(previous);
    EXPECT_EQ(log, (QStringList{"ready", "show", "maximize"}));
    EXPECT_EQ(
        console,
        QStringList{"Errore durante la configurazione della finestra: no screen information"});
}

} // namespace
