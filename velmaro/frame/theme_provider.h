#pragma once

#include "ui_kit/theme/theme_data.h"
#include "velmaro/frame/brightness_store.h"

#include <QObject>

#include <functional>
#include <memory>

namespace velmaro {

using Brightness = uikit::Brightness;

// The light/dark choice of the program, watched by the root window.
class ThemeProvider : public QObject {
    Q_OBJECT
public:
    explicit ThemeProvider(std::unique_ptr<BrightnessStore> store, QObject *parent = nullptr);

    // dark when the stored text is "dark", light otherwise (nothing stored,
    // "light", or a text only a hand edit could leave there).
    Brightness getBrightness() const;
    // Stores "light" or "dark" unencrypted, then notifies.
    void setBrightness(Brightness b);

    // The kit theme of the current choice.
    uikit::ThemeData theme() const;

signals:
    void changed();

private:
    std::unique_ptr<BrightnessStore> _store;
};

// The program-wide provider, created at first use over the preferences file.
ThemeProvider &themeProvider();
// Replaces the store the program-wide provider is created with (tests, and
// the start-up code before first use).
void setThemeProviderStoreFactory(std::function<std::unique_ptr<BrightnessStore>()> factory);

// Puts the provider's theme on the kit now and at every change.
void followThemeProvider(ThemeProvider &provider);

} // namespace velmaro
