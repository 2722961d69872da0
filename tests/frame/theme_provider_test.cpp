#include "tests/support/widgets/desk_kit.h"
#include "tests/support/widgets/widget_test.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/frame/app_colors.h"
#include "velmaro/frame/app_themes.h"
#include "velmaro/frame/memory_brightness_store.h"
#include "velmaro/frame/preference_brightness_store.h"
#include "velmaro/frame/theme_provider.h"
#include "velmaro_core/preferences/secure_storage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

using namespace velmaro;

namespace {

struct RecordingStore : BrightnessStore {
    std::optional<QString> value;
    std::vector<QString> writes;
    std::optional<QString> read() const override { return value; }
    void write(const QString &text) override {
        value = text;
        writes.push_back(text);
    }
};

TEST(ThemeProvider, StoredTextToBrightness) {
    const struct {
        std::optional<QString> stored;
        Brightness expected;
    } cases[] = {{std::nullopt, Brightness::light},
                 {QStringLiteral("light"), Brightness::light},
                 {QStringLiteral("dark"), Brightness::dark},
                 {QStringLiteral("Dark"), Brightness::light},
                 {QString(), Brightness::light}};
    for (const auto &c : cases) {
        ThemeProvider p(std::make_unique<MemoryBrightnessStore>(c.stored));
        EXPECT_EQ(p.getBrightness(), c.expected) << c.stored.value_or("none").toStdString();
    }
}

TEST(ThemeProvider, SetBrightnessWritesThenNotifiesAndTheKitFollows) {
    testsupport::useDeskKit();
    auto store = std::make_unique<RecordingStore>();
    RecordingStore *s = store.get();
    ThemeProvider p(std::move(store));
    followThemeProvider(p);
    EXPECT_FALSE(uikit::Theme::instance().isDark());
    EXPECT_EQ(uikit::themeColors().primary, AppColors::primary());
    QSignalSpy kit(&uikit::Theme::instance(), &uikit::Theme::changed);
    bool writtenBeforeNotice = false;
    QObject::connect(&p, &ThemeProvider::changed,
                     [&] { writtenBeforeNotice = s->value == QStringLiteral("dark"); });
    p.setBrightness(Brightness::dark);
    EXPECT_EQ(s->writes, std::vector<QString>{QStringLiteral("dark")});
    EXPECT_TRUE(writtenBeforeNotice);
    EXPECT_EQ(kit.count(), 1);
    EXPECT_TRUE(uikit::Theme::instance().isDark());
    p.setBrightness(Brightness::light);
    EXPECT_EQ(s->writes.back(), QStringLiteral("light"));
    EXPECT_EQ(uikit::themeColors().primary, AppColors::primary());
}

// The choice lives in the preferences file, unencrypted, and the next start
// reads it back.
TEST(ThemeProvider, ChoiceIsStoredInThePreferencesFileInPlainText) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral(".Velmaro_Preferences.json"));
    const QString pass = QStringLiteral("Gy7!pAlX2q#");
    {
        SecureStorage storage(file, pass);
        ThemeProvider p(std::make_unique<PreferenceBrightnessStore>(storage));
        EXPECT_EQ(p.getBrightness(), Brightness::light);
        p.setBrightness(Brightness::dark);
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto content = nlohmann::json::parse(f.readAll().toStdString());
    EXPECT_EQ(content.at("brightness").at("value"), "dark");
    EXPECT_EQ(content.at("brightness").at("encrypted"), false);
    SecureStorage again(file, pass);
    ThemeProvider next(std::make_unique<PreferenceBrightnessStore>(again));
    EXPECT_EQ(next.getBrightness(), Brightness::dark);
}

TEST(Themes, LightUsesTheProgramsPrimaryDarkKeepsTheKits) {
    EXPECT_EQ(AppColors::primary(), QColor::fromRgba(0xFF0044CC));
    EXPECT_EQ(lightTheme().palette.primary, AppColors::primary());
    EXPECT_EQ(lightTheme().palette.primaryHover, uikit::withAlpha(AppColors::primary(), 0.9));
    EXPECT_EQ(lightTheme().palette.link, AppColors::primary());
    EXPECT_EQ(darkTheme().palette.primary, uikit::darkSlate().palette.primary);
    EXPECT_EQ(lightTheme().radius, 8);
    EXPECT_EQ(darkTheme().radius, 8);
}

} // namespace
