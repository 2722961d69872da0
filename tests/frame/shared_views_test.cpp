#include "tests/frame/fixtures.h"
#include "tests/support/async.h"
#include "tests/support/widgets/contrast.h"
#include "tests/support/widgets/desk_kit.h"
#include "tests/support/widgets/widget_test.h"
#include "ui_kit/controls/icon.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/feedback/progress_bar.h"
#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/frame/app_colors.h"
#include "velmaro/frame/app_progress_indicator.h"
#include "velmaro/frame/app_themes.h"
#include "velmaro/frame/error_state_widget.h"
#include "velmaro/frame/no_items_widget.h"
#include "velmaro/frame/user_circle_avatar.h"
#include "velmaro/frame/user_image.h"
#include "velmaro/frame/validation_badge.h"

#include <QLayout>

#include <bit>

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>

using namespace velmaro;
using testsupport::member;
using VR = ValidationResponse;
using VW = ValidationResponseWarnings;

namespace {

struct InitialsCase {
    std::optional<QString> name, surname;
    const char *initials;
};
void PrintTo(const InitialsCase &c, std::ostream *os) { *os << c.initials; }

class Initials : public ::testing::TestWithParam<InitialsCase> {};

TEST_P(Initials, FromNameAndSurname) {
    User u;
    u.name = GetParam().name;
    u.surname = GetParam().surname;
    EXPECT_EQ(userInitials(u), QString::fromUtf8(GetParam().initials));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Initials,
    ::testing::Values(InitialsCase{"Mario", "Rossi", "MR"}, InitialsCase{"mario", "rossi", "MR"},
                      InitialsCase{"", "", "?"}, InitialsCase{std::nullopt, std::nullopt, "?"},
                      InitialsCase{"Mario", "", "M"}, InitialsCase{std::nullopt, "rossi", "R"},
                      InitialsCase{"élodie", "ödegaard", "ÉÖ"}));

TEST(Markers, FlagsInOrder) {
    const struct {
        int flagged, forceBlock, fendra;
        QStringList icons;
    } cases[] = {
        {0, 0, 0, {}},      {1, 0, 1, {"flag", "dumbbell"}},
        {0, 1, 0, {"ban"}}, {1, 1, 1, {"flag", "ban", "dumbbell"}},
        {2, 0, 0, {}}, // only 1 is set
    };
    for (const auto &c : cases) {
        User u;
        u.flagged = c.flagged;
        u.forceBlock = c.forceBlock;
        u.fendra = c.fendra;
        EXPECT_EQ(userMarkerIcons(u), c.icons);
        for (const QString &i : c.icons)
            EXPECT_TRUE(uikit::hasIcon(i)) << i.toStdString();
    }
}

// The marker box sits astride the tile's bottom right corner and never over
// the initials, whatever the markers and however wide the initials.
TEST(AvatarMarker, AstrideTheCornerAndClearOfTheInitials) {
    testsupport::useDeskKit();
    const struct {
        const char *name, *surname;
        int flags; // 1 flagged, 2 forceBlock, 4 fendra
    } cases[] = {{"Marco", "Esposito", 1 | 4},
                 {"Luca", "Romano", 2},
                 {"Walter", "Wolf", 1 | 2 | 4},
                 {"", "", 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        User plain = member(QString::fromUtf8(c.name), QString::fromUtf8(c.surname));
        User marked = plain;
        marked.flagged = c.flags & 1;
        marked.forceBlock = (c.flags & 2) ? 1 : 0;
        marked.fendra = (c.flags & 4) ? 1 : 0;
        UserCircleAvatar a(plain), b(marked);
        const QImage without = a.grab().toImage(), with = b.grab().toImage();
        ASSERT_EQ(without.size(), with.size());
        const int side = UserCircleAvatar::side;
        // The initials: what differs from the tile's fill on its middle band
        // (the rounded corners lie outside it).
        const QColor fill = without.pixelColor(2, side / 2);
        QRect glyphs;
        for (int y = 12; y < side - 12; ++y)
            for (int x = 1; x < side - 1; ++x) {
                const QColor px = without.pixelColor(x, y);
                if (std::abs(px.red() - fill.red()) + std::abs(px.green() - fill.green()) +
                        std::abs(px.blue() - fill.blue()) >
                    30)
                    glyphs |= QRect(x, y, 1, 1);
            }
        ASSERT_FALSE(glyphs.isEmpty());
        glyphs.adjust(-2, -2, 2, 2);
        QRect marker;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y)) marker |= QRect(x, y, 1, 1);
        EXPECT_FALSE(marker.intersects(glyphs));
        EXPECT_TRUE(marker.contains(side - 1, side - 1));
        EXPECT_GT(marker.right(), side + 2);
        EXPECT_GT(marker.bottom(), side + 2);
        EXPECT_EQ(b.markers().size(), std::popcount(unsigned(c.flags)));
    }
    EXPECT_GE(UserCircleAvatar::markerIconSize, 12);
}

struct BadgeCase {
    const char *name;
    VR response;
    std::vector<VW> warnings;
    QRgb color;
    const char *text;
    bool darkText = false;
};
void PrintTo(const BadgeCase &c, std::ostream *os) { *os << c.name; }

class BadgeLook : public ::testing::TestWithParam<BadgeCase> {
protected:
    void SetUp() override { testsupport::useKit(); }
};

TEST_P(BadgeLook, ColourAndText) {
    const BadgeCase &c = GetParam();
    const auto result = testsupport::validation(c.response, c.warnings);
    EXPECT_EQ(ValidationBadge::colorFor(c.response).rgb(), c.color);
    EXPECT_EQ(ValidationBadge::textFor(result), QString::fromUtf8(c.text));
    // The expanded badge shows that text; the compact one is a 4 by 40 bar.
    ValidationBadge expanded(result, true);
    auto *text = expanded.findChild<uikit::Text *>(QStringLiteral("validationText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text().replace(QLatin1Char('\n'), QLatin1Char(' ')), QString::fromUtf8(c.text));
    // Text and icon share one colour: white, or dark on amber, where white
    // would not read.
    const QColor ink = text->palette().color(QPalette::WindowText);
    auto *icon = expanded.findChild<uikit::Icon *>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->color(), ink);
    if (c.darkText)
        EXPECT_GE(testsupport::contrastRatio(ink, ValidationBadge::colorFor(c.response)), 7);
    else
        EXPECT_EQ(ink, QColor(Qt::white));
    // The box under that text lets it read at arm's length.
    EXPECT_GE(testsupport::contrastRatio(ink, ValidationBadge::boxColorFor(c.response)), 4.5);
    ValidationBadge compact(result, false);
    EXPECT_EQ(compact.sizeHint(), QSize(4, 40));
}

INSTANTIATE_TEST_SUITE_P(
    Responses, BadgeLook,
    ::testing::Values(
        BadgeCase{"valid", VR::valid, {}, 0xFF4CAF50, "Buon allenamento!"},
        BadgeCase{"notValid_without_warnings", VR::notValid, {}, 0xFFF44336, "Buon allenamento!"},
        BadgeCase{"notValid",
                  VR::notValid,
                  {VW::abbonamentoScaduto, VW::iscrizioneAssente},
                  0xFFF44336,
                  "Abbonamento scaduto, Iscrizione assente"},
        BadgeCase{"warnings",
                  VR::warnings,
                  {VW::certificatoMedicoInScadenza},
                  0xFFFFC107,
                  "Certificato medico in scadenza",
                  true}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(BadgeLook, LongWarningsStopAtThreeLines) {
    testsupport::useKit();
    const auto result =
        testsupport::validation(VR::notValid, {VW::abbonamentoScaduto, VW::certificatoMedicoScaduto,
                                               VW::affiliazioneScaduta, VW::iscrizioneScaduta,
                                               VW::accessiDisponibiliEsauriti});
    ValidationBadge badge(result, true);
    auto *text = badge.findChild<uikit::Text *>(QStringLiteral("validationText"));
    EXPECT_LE(text->text().count(QLatin1Char('\n')), 2);
    EXPECT_LE(text->width(), ValidationBadge::maxTextWidth);
}

class PhotoViews : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::useKit();
        photos.files[QStringLiteral("a.png")] = testsupport::samplePhotoPng();
        photos.files[QStringLiteral("b.png")] = testsupport::samplePhotoPng(Qt::red);
        photos.files[QStringLiteral("broken.png")] = QByteArray("not an image");
        setPhotoFetcher(photos.fetcher());
    }
    void TearDown() override {
        setPhotoFetcher([](QString) -> QCoro::Task<QByteArray> { co_return {}; });
    }

    template <typename View> bool settled(View &v) {
        return testsupport::waitUntil([&] { return v.state() != PhotoLoader::State::loading; });
    }

    testsupport::FakePhotos photos;
};

TEST_F(PhotoViews, FetchedOncePerPathNotAtRepaint) {
    User u = member(QStringLiteral("Giulia"), QStringLiteral("Bianchi"));
    u.imagePath = QStringLiteral("a.png");
    UserImage image(u);
    ASSERT_TRUE(settled(image));
    EXPECT_EQ(image.state(), PhotoLoader::State::loaded);
    image.show();
    image.repaint();
    u.name = QStringLiteral("Giulia Maria");
    image.setUser(u); // same photo
    testsupport::settle();
    EXPECT_EQ(photos.calls[QStringLiteral("a.png")], 1);
    u.imagePath = QStringLiteral("b.png");
    image.setUser(u);
    ASSERT_TRUE(settled(image));
    EXPECT_EQ(photos.calls[QStringLiteral("b.png")], 1);
}

TEST_F(PhotoViews, StatesOfTheImage) {
    const struct {
        std::optional<QString> path;
        bool fail;
        PhotoLoader::State state;
    } cases[] = {
        {std::nullopt, false, PhotoLoader::State::none},
        {QString(), false, PhotoLoader::State::none},
        {QStringLiteral("a.png"), false, PhotoLoader::State::loaded},
        {QStringLiteral("missing.png"), false, PhotoLoader::State::failed}, // empty answer
        {QStringLiteral("broken.png"), false, PhotoLoader::State::failed},
        {QStringLiteral("a.png"), true, PhotoLoader::State::failed}, // the request throws
    };
    for (const auto &c : cases) {
        photos.fail = c.fail;
        User u = member(QStringLiteral("A"), QStringLiteral("B"));
        u.imagePath = c.path;
        UserImage image(u);
        ASSERT_TRUE(settled(image));
        EXPECT_EQ(image.state(), c.state) << c.path.value_or("none").toStdString();
        UserCircleAvatar avatar(u);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return avatar.photoState() != PhotoLoader::State::loading; }));
        EXPECT_EQ(avatar.photoState(), c.state);
        EXPECT_EQ(avatar.initials(), QStringLiteral("AB"));
    }
}

TEST_F(PhotoViews, AViewDestroyedWhileLoadingIsLeftAlone) {
    User u = member(QStringLiteral("A"), QStringLiteral("B"));
    u.imagePath = QStringLiteral("a.png");
    bool released = false;
    setPhotoFetcher([&](QString) -> QCoro::Task<QByteArray> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        released = true;
        co_return testsupport::samplePhotoPng();
    });
    { UserCircleAvatar avatar(u); }
    EXPECT_TRUE(testsupport::waitUntil([&] { return released; }));
    testsupport::settle();
}

TEST(ProgressIndicator, WidthAndColourByTheme) {
    testsupport::useDeskKit();
    AppProgressIndicator standard;
    EXPECT_EQ(standard.bar()->width(), 160);
    EXPECT_EQ(standard.bar()->height(), 3);
    EXPECT_EQ(standard.bar()->color(), AppColors::primary());
    AppProgressIndicator wide(500);
    EXPECT_EQ(wide.bar()->width(), 500);
    uikit::Theme::instance().setData(darkTheme());
    AppProgressIndicator dark;
    EXPECT_EQ(dark.bar()->color(), darkTheme().palette.primary);
    uikit::Theme::instance().setData(lightTheme());
}

TEST(StateViews, SizesByCompactFlag) {
    testsupport::useKit();
    const struct {
        bool compact;
        int icon, padding;
    } cases[] = {{true, 32, 20}, {false, 56, 60}};
    for (const auto &c : cases) {
        NoItemsWidget empty(QStringLiteral("inbox"), QStringLiteral("Nessuna vendita trovata"),
                            c.compact);
        ErrorStateWidget error(QStringLiteral("Errore nel caricamento delle vendite"), c.compact);
        for (QWidget *w : {static_cast<QWidget *>(&empty), static_cast<QWidget *>(&error)}) {
            EXPECT_EQ(w->findChild<uikit::Icon *>(QStringLiteral("stateIcon"))->width(), c.icon);
            EXPECT_EQ(w->layout()->contentsMargins().top(), c.padding);
            EXPECT_EQ(w->layout()->contentsMargins().bottom(), c.padding);
        }
        EXPECT_EQ(empty.findChild<uikit::Icon *>()->color(), uikit::themeColors().mutedForeground);
        EXPECT_EQ(error.findChild<uikit::Icon *>()->color(), uikit::themeColors().destructiveText);
        EXPECT_EQ(error.findChild<uikit::Text *>(QStringLiteral("stateMessage"))->text(),
                  QStringLiteral("Errore nel caricamento delle vendite"));
    }
}

} // namespace
