/*
 * Tests the Sorvik main screen and the backend address it sets up, both reading the preferences
 * file held by the fixture's PreferencesFile. Each test writes its preferences first and only then
 * builds a screen or a BackendService, since both read the settings when created or initialised.
 * build() turns listening off, shows the screen and settles the event loop so layout and painting
 * are done before the checks. image() draws a gradient background or a round logo into the
 * preferences folder, so paths to real files can be stored.
 */
#include "sorvik/backend_service.h"
#include "sorvik/entry_repository.h"
#include "sorvik/main_screen.h"
#include "tests/sorvik/sorvik_fixture.h"

#include "tests/support/console_capture.h"
#include "tests/support/widgets/screenshot.h"
#include "tests/support/widgets/widget_test.h"
#include "velmaro_core/local/api_service.h"

#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

using namespace sorvik;
using velmaro::StoredValue;

namespace {

class MainScreenTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::useKit(); }

    // The default size of 1280x720 is the one the geometry expectations below assume.
    std::unique_ptr<MainScreen> build(QSize size = {1280, 720}) {
        MainScreen::Options options;
        options.listen = false;
        auto screen = std::make_unique<MainScreen>(options);
        screen->resize(size);
        screen->show();
        testsupport::settle();
        return screen;
    }
    // With logo true: a transparent square with an orange disc inset 20 px and white bold text a
    // quarter of the height tall; otherwise a dark diagonal gradient. Gives back the saved file's
    // path for storing in the preferences.
    QString image(const QString &name, QSize size, bool logo) {
        QImage img(size, QImage::Format_ARGB32);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        if (logo) {
            img.fill(Qt::transparent);
            p.setBrush(QColor(0xf97316));
            p.setPen(Qt::NoPen);
            p.drawEllipse(img.rect().adjusted(20, 20, -20, -20));
            p.setPen(Qt::white);
            QFont f;
            f.setPixelSize(size.height() / 4);
            f.setBold(true);
            p.setFont(f);
            p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("GYM"));
        } else {
            QLinearGradient g(0, 0, size.width(), size.height());
            g.setColorAt(0, QColor(0x0f172a));
            g.setColorAt(1, QColor(0x334155));
            p.fillRect(img.rect(), g);
        }
        p.end();
        // Saved beside the preferences file, so the image lives as long as the fixture's folder.
        const QString path = preferences.folder() + u'/' + name;
        img.save(path);
        return path;
    }

    sorviktest::PreferencesFile preferences;
};

TEST_F(MainScreenTest, WithoutSettingsTheClockShowsAndTheNoticeDoesNot) {
    auto screen = build();
    ASSERT_NE(screen->clockCard(), nullptr);
    EXPECT_TRUE(screen->clockCard()->isVisible());
    EXPECT_EQ(screen->noticeCard(), nullptr);
    EXPECT_TRUE(screen->logoRect().isEmpty());
    EXPECT_TRUE(screen->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(MainScreenTest, SettingsReadAtStartShapeTheScreen) {
    struct Case {
        StoredValue showWatch, showAlert;
        bool clock, notice;
    };
    // Each row stores the two flags and the cards expected; the third row stores them as text,
    // which must shape the screen like the first row's booleans.
    const Case table[] = {
        {false, true, false, true},
        {true, false, true, false},
        {QStringLiteral("false"), QStringLiteral("true"), false, true},
    };
    for (const Case &c : table) {
        preferences.set(QStringLiteral("showWatch"), c.showWatch);
        preferences.set(QStringLiteral("showAlert"), c.showAlert);
        // A fresh screen per row, since the settings are read when the screen is built.
        auto screen = build();
        EXPECT_EQ(screen->clockCard() != nullptr, c.clock);
        EXPECT_EQ(screen->noticeCard() != nullptr, c.notice);
    }
}

TEST_F(MainScreenTest, BackgroundLogoAndCards) {
    preferences.set(QStringLiteral("backgroundImagePath"),
                    image(QStringLiteral("sfondo.png"), {1600, 1000}, false));
    preferences.set(QStringLiteral("logoImagePath"),
                    image(QStringLiteral("logo.png"), {400, 400}, true));
    preferences.set(QStringLiteral("showAlert"), true);
    preferences.set(QStringLiteral("alertTitle"), QStringLiteral("Avviso"));
    preferences.set(QStringLiteral("alertSubtitle"),
                    QStringLiteral("Sabato la palestra chiude alle 13:00. Buon allenamento!"));
    // At 1280x720 the logo is 300 square: the free height of 420 splits into 60 above and 360
    // below, and (1280 - 300) / 2 = 490 across.
    auto screen = build();
    // The free height split 1 : 6 above and below the logo, centred across.
    EXPECT_EQ(screen->logoRect(), QRect(490, 60, 300, 300));
    ASSERT_NE(screen->noticeCard(), nullptr);
    EXPECT_EQ(screen->clockCard()->geometry().topLeft(), QPoint(40, 40));
    EXPECT_EQ(screen->clockCard()->width(), 350);
    // QRect::bottom() is top + height - 1, so an offset of 21 leaves a visible gap of 20 px
    // between the cards.
    EXPECT_EQ(screen->noticeCard()->geometry().top(),
              screen->clockCard()->geometry().bottom() + 21);
    testsupport::saveScreenshot(
        screen.get(), QStringLiteral("sorvik_main_screen"),
        testsupport::PictureChecks{
            {QStringLiteral("Avviso"), QStringLiteral("Sabato la palestra chiude alle 13:00.")}});
}

TEST_F(MainScreenTest, TheBackgroundAndLogoFollowAResize) {
    // The backdrop is drawn once per size: after a resize it is the one a
    // screen built at the new size paints.
    preferences.set(QStringLiteral("backgroundImagePath"),
                    image(QStringLiteral("sfondo.png"), {1600, 1000}, false));
    preferences.set(QStringLiteral("logoImagePath"),
                    image(QStringLiteral("logo.png"), {400, 400}, true));
    preferences.set(QStringLiteral("showWatch"), false);
    auto resized = build();
    // Growing, then shrinking, so a backdrop kept from an earlier size would differ in either
    // direction.
    for (const QSize size : {QSize(1920, 1080), QSize(1366, 768)}) {
        resized->resize(size);
        testsupport::settle();
        auto fresh = build(size);
        ASSERT_EQ(resized->logoRect(), fresh->logoRect());
        // Pixel equality with a screen built fresh at that size.
        EXPECT_EQ(resized->grab().toImage(), fresh->grab().toImage())
            << size.width() << "x" << size.height();
    }
}

TEST_F(MainScreenTest, TheStoredAddressServesRequestsAndTheStream) {
    preferences.set(QStringLiteral("localIP"), QStringLiteral("127.0.0.2"), true);
    preferences.set(QStringLiteral("localPORT"), 3456, true);
    BackendService service(velmaro::secureStorage());
    // init reads the stored address and points the API service at it.
    service.init();
    EXPECT_EQ(velmaro::ApiService::instance().url(QStringLiteral("/users/1")).toString(),
              u"https://127.0.0.2:3456/users/1");
    // The entry stream is built on the same host and port.
    EXPECT_EQ(EntryRepository::stream()->url().authority(), u"127.0.0.2:3456");
}

// Entries edited by hand: a port written as text still reads; one that is no
// number leaves the monitor on its default port, and says so.
TEST_F(MainScreenTest, AHandEditedPortReadsWhenItCanAndKeepsTheDefaultOtherwise) {
    // Text 3456 reads as 3456; text that is no number, and a boolean, both leave the port at 3000
    // with one warning.
    const struct {
        velmaro::StoredValue stored;
        int used;
        bool warned;
    } cases[] = {{QStringLiteral("3456"), 3456, false},
                 {QStringLiteral("porta"), 3000, true},
                 {true, 3000, true}};
    for (const auto &c : cases) {
        // Each failure is labelled with the stored value's text.
        SCOPED_TRACE(velmaro::storedText(c.stored).toStdString());
        // A monitor just started.
        velmaro::ApiService::instance().setHost(QStringLiteral("127.0.0.1"));
        velmaro::ApiService::instance().setPort(3000);
        preferences.set(QStringLiteral("localIP"), QStringLiteral("127.0.0.2"), true);
        preferences.set(QStringLiteral("localPORT"), c.stored);
        testsupport::ConsoleCapture console;
        BackendService service(velmaro::secureStorage());
        service.init();
        // The stored host is applied even when the port is rejected.
        EXPECT_EQ(velmaro::ApiService::instance().host(), u"127.0.0.2");
        EXPECT_EQ(velmaro::ApiService::instance().port(), c.used);
        EXPECT_EQ(console.messages().filter(u"localPORT is not an integer").size(),
                  c.warned ? 1 : 0);
    }
}

TEST_F(MainScreenTest, WithoutAFileTheAddressIsTheDefault) {
    BackendService service(velmaro::secureStorage());
    service.init();
    EXPECT_EQ(velmaro::ApiService::instance().host(), u"127.0.0.1");
    EXPECT_EQ(velmaro::ApiService::instance().port(), 3000);
}

} // namespace
