#include "velmaro/frame/theme_provider.h"

#include "ui_kit/theme/theme.h"
#include "velmaro/frame/app_themes.h"
#include "velmaro/frame/preference_brightness_store.h"

namespace velmaro {

ThemeProvider::ThemeProvider(std::unique_ptr<BrightnessStore> store, QObject *parent)
    : QObject(parent), _store(std::move(store)) {}

Brightness ThemeProvider::getBrightness() const {
    const auto stored = _store->read();
    // Tried in this order: dark, then light; anything else reads as light.
    if (stored && *stored == uikit::brightnessName(Brightness::dark)) return Brightness::dark;
    return Brightness::light;
}

void ThemeProvider::setBrightness(Brightness b) {
    _store->write(uikit::brightnessName(b));
    emit changed();
}

uikit::ThemeData ThemeProvider::theme() const {
    return getBrightness() == Brightness::dark ? darkTheme() : lightTheme();
}

namespace {
std::function<std::unique_ptr<BrightnessStore>()> &storeFactory() {
    static std::function<std::unique_ptr<BrightnessStore>()> f = [] {
        return std::make_unique<PreferenceBrightnessStore>();
    };
    return f;
}
} // namespace

void setThemeProviderStoreFactory(std::function<std::unique_ptr<BrightnessStore>()> factory) {
    storeFactory() = std::move(factory);
}

ThemeProvider &themeProvider() {
    static ThemeProvider provider(storeFactory()());
    return provider;
}

void followThemeProvider(ThemeProvider &provider) {
    uikit::Theme::instance().setData(provider.theme());
    QObject::connect(&provider, &ThemeProvider::changed, &uikit::Theme::instance(),
                     [&provider] { uikit::Theme::instance().setData(provider.theme()); });
}

} // namespace velmaro
