#include "velmaro/frame/theme_provider.h"

#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/frame/app_colors.h"
#include "velmaro_core/preferences/preference.h"

#include <functional>

namespace velmaro {

struct PreferenceBrightnessStore::Impl {
    Preference preference;
};

PreferenceBrightnessStore::PreferenceBrightnessStore()
    : _impl(std::make_unique<Impl>(Impl{Preference(PreferencesKeys::brightness)})) {}

PreferenceBrightnessStore::PreferenceBrightnessStore(SecureStorage &storage)
    : _impl(std::make_unique<Impl>(Impl{Preference(PreferencesKeys::brightness, storage)})) {}

PreferenceBrightnessStore::~PreferenceBrightnessStore() = default;

std::optional<QString> PreferenceBrightnessStore::read() const {
    return _impl->preference.as<QString>();
}

void PreferenceBrightnessStore::write(const QString &text) { _impl->preference.write(text, false); }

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

uikit::ThemeData lightTheme() {
    uikit::ThemeData t = uikit::lightSlate();
    uikit::Palette &p = t.palette;
    p.primary = AppColors::primary();
    p.primaryForeground = QColor(Qt::white);
    p.primaryHover = uikit::withAlpha(AppColors::primary(), 0.9);
    p.ring = uikit::withAlpha(AppColors::primary(), 0.55);
    p.selection = uikit::withAlpha(AppColors::primary(), 0.18);
    return t;
}

uikit::ThemeData darkTheme() { return uikit::darkSlate(); }

void followThemeProvider(ThemeProvider &provider) {
    uikit::Theme::instance().setData(provider.theme());
    QObject::connect(&provider, &ThemeProvider::changed, &uikit::Theme::instance(),
                     [&provider] { uikit::Theme::instance().setData(provider.theme()); });
}

} // namespace velmaro
