#include "velmaro/frame/camera_screen.h"

#include "tests/frame/fixtures.h"
#include "tests/support/async.h"
#include "tests/support/widgets/desk_kit.h"
#include "tests/support/widgets/fake_camera.h"
#include "tests/support/widgets/screenshot.h"
#include "tests/support/widgets/widget_test.h"
#include "ui_kit/controls/button.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/frame/app_themes.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmaro;
using testsupport::FakeCamera;

namespace {

class CameraScreenTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::useDeskKit(); }
    void TearDown() override {
        // A screen releases its camera with deleteLater, and the camera counts
        // itself here: both go before the counters do, not in the next test.
        QList<QPointer<CameraScreen>> screens;
        for (auto *s : window.findChildren<CameraScreen *>())
            screens << s;
        for (const auto &s : screens)
            delete s.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(alive, 0) << "every camera released";
        uikit::Theme::instance().setData(lightTheme());
    }

    CameraFactory camera(FakeCamera::Script script) {
        script.alive = &alive;
        script.captures = &captures;
        return [script] { return std::make_unique<FakeCamera>(script); };
    }
    static CameraFactory noCamera() {
        return [] { return std::unique_ptr<Camera>(); };
    }

    // Opens the screen and keeps what it closes with.
    CameraScreen *open(CameraFactory factory) {
        auto *screen = new CameraScreen(&window, std::move(factory));
        screen->open();
        // The screen may outlive the test (closed with its window): the
        // outcome is shared with the waiter.
        outcome = std::make_shared<std::optional<QVariant>>();
        [](CameraScreen *s, std::shared_ptr<std::optional<QVariant>> out) -> QCoro::Task<void> {
            *out = co_await s->waitFinished();
        }(screen, outcome);
        testsupport::settle();
        return screen;
    }
    void click(QWidget *w) {
        QTest::mouseClick(w, Qt::LeftButton);
        testsupport::settle();
    }

    testsupport::TestWindow window{QSize(1280, 800)};
    std::shared_ptr<std::optional<QVariant>> outcome = std::make_shared<std::optional<QVariant>>();
    std::optional<QVariant> &result() { return *outcome; }
    int alive = 0;
    int captures = 0;
};

TEST_F(CameraScreenTest, AShotReturnsThePicturesPngBytesAndReleasesTheCamera) {
    auto *screen = open(camera({}));
    ASSERT_TRUE(screen->isPreviewShown());
    EXPECT_EQ(screen->shutterButton()->QWidget::size(), QSize(80, 80));
    EXPECT_EQ(screen->closeButton()->QWidget::size(), QSize(50, 50));
    EXPECT_EQ(screen->closeButton()->mapTo(screen, QPoint(0, 0)), QPoint(20, 20));
    EXPECT_EQ(screen->shutterButton()->mapTo(screen, QPoint(0, 0)).y(), window.height() - 20 - 80);

    click(screen->shutterButton());

    ASSERT_TRUE(result());
    ASSERT_EQ(result()->typeId(), QMetaType::QByteArray);
    const QByteArray png = result()->toByteArray();
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32),
              FakeCamera::picture().convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(captures, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(alive, 0);
}

TEST_F(CameraScreenTest, CloseAndIndietroReturnNothing) {
    const struct {
        const char *name;
        FakeCamera::Script script;
        bool preview;
        uikit::Button *(CameraScreen::*button)() const;
    } cases[] = {
        {"close icon on the preview", {}, true, &CameraScreen::closeButton},
        {"Indietro while it opens", {.opens = false}, false, &CameraScreen::backButton},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *screen = open(camera(c.script));
        EXPECT_EQ(screen->isPreviewShown(), c.preview);
        click((screen->*c.button)());
        ASSERT_TRUE(result());
        EXPECT_FALSE(result()->isValid());
        EXPECT_EQ(captures, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(alive, 0) << "released once closed";
    }
}

TEST_F(CameraScreenTest, WithoutACameraItSaysSo) {
    auto *screen = open(noCamera());
    EXPECT_FALSE(screen->isPreviewShown());
    EXPECT_EQ(screen->message(), QStringLiteral("Errore di accesso alla telecamera"));
    EXPECT_TRUE(screen->backButton()->isVisible());
    EXPECT_EQ(screen->backButton()->text(), QStringLiteral("Indietro"));
    click(screen->backButton());
    ASSERT_TRUE(result());
    EXPECT_FALSE(result()->isValid());
}

TEST_F(CameraScreenTest, ACameraThatCannotOpenShowsItsOwnText) {
    auto *screen = open(camera({.openFailure = QStringLiteral("Dispositivo occupato")}));
    EXPECT_FALSE(screen->isPreviewShown());
    EXPECT_EQ(screen->message(), QStringLiteral("Dispositivo occupato"));
}

TEST_F(CameraScreenTest, AFailedShotKeepsThePreviewForAnotherTry) {
    auto *screen = open(camera({.captureFailure = QStringLiteral("busy")}));
    click(screen->shutterButton());
    EXPECT_FALSE(result());
    EXPECT_TRUE(screen->isPreviewShown());
    EXPECT_TRUE(screen->shutterButton()->isEnabled());
    click(screen->shutterButton());
    EXPECT_EQ(captures, 2);
    click(screen->closeButton());
    ASSERT_TRUE(result());
    EXPECT_FALSE(result()->isValid());
}

TEST_F(CameraScreenTest, ACameraReadyAgainAfterAFailureComesBackWhole) {
    FakeCamera *made = nullptr;
    auto *screen = open([&] {
        auto cam = std::make_unique<FakeCamera>(FakeCamera::Script{.captures = &captures});
        made = cam.get();
        return cam;
    });
    ASSERT_TRUE(made);
    ASSERT_TRUE(screen->isPreviewShown());
    for (int round = 0; round < 2; ++round) {
        emit made->failed(QStringLiteral("Telecamera scollegata"));
        testsupport::settle();
        EXPECT_FALSE(screen->isPreviewShown());
        EXPECT_EQ(screen->message(), QStringLiteral("Telecamera scollegata"));
        emit made->ready();
        testsupport::settle();
        ASSERT_TRUE(screen->isPreviewShown());
    }
    EXPECT_TRUE(screen->shutterButton()->isVisible());
    EXPECT_TRUE(screen->closeButton()->isVisible());
    EXPECT_EQ(screen->shutterButton()->mapTo(screen, QPoint(0, 0)).y(), window.height() - 20 - 80);

    click(screen->shutterButton());
    EXPECT_EQ(captures, 1);
    ASSERT_TRUE(result());
    EXPECT_EQ(result()->typeId(), QMetaType::QByteArray);
}

TEST_F(CameraScreenTest, TakePictureGivesTheBytesOrNothing) {
    std::optional<std::optional<QByteArray>> taken;
    [](QWidget *w, CameraFactory f, auto *out) -> QCoro::Task<void> {
        *out = co_await CameraScreen::takePicture(w, std::move(f));
    }(&window, noCamera(), &taken);
    testsupport::settle();
    auto *screen = static_cast<CameraScreen *>(uikit::Overlay::topmost(&window));
    ASSERT_TRUE(screen);
    click(screen->backButton());
    ASSERT_TRUE(taken);
    EXPECT_FALSE(*taken);
}

// The preview shows only its controls over the camera's picture; without a
// camera, the message and the way back.
TEST_F(CameraScreenTest, PreviewAndMessagePictures) {
    auto *preview = open(camera({}));
    testsupport::saveScreenshot(&window, QStringLiteral("camera_screen_preview"),
                                testsupport::PictureChecks{});
    preview->dismiss();
    testsupport::settle();
    open(noCamera());
    testsupport::saveScreenshot(
        &window, QStringLiteral("camera_screen_no_camera"),
        testsupport::PictureChecks{{"Errore di accesso alla telecamera", "Indietro"}});
}

} // namespace
