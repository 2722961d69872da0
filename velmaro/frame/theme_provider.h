#pragma once

#include "ui_kit/theme/theme_data.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace velmaro {

using Brightness = uikit::Brightness;

// Where the `brightness` choice is kept: the preferences file in the program,
// memory in tests.
class BrightnessStore {
public:
    virtual ~BrightnessStore() = default;
    // The stored text, or nothing when the file lacks the key.
    virtual std::optional<QString> read() const = 0;
    // Writes the text unencrypted.
    virtual void write(const QString &text) = 0;
};

class SecureStorage;

// The `brightness` entry of the preferences file, written unencrypted.
class PreferenceBrightnessStore : public BrightnessStore {
public:
    PreferenceBrightnessStore();
    explicit PreferenceBrightnessStore(SecureStorage &storage);
    ~PreferenceBrightnessStore() override;
    std::optional<QString> read() const override;
    void write(const QString &text) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

class MemoryBrightnessStore : public BrightnessStore {
public:
    explicit MemoryBrightnessStore(std::optional<QString> value = {}) : _value(std::move(value)) {}
    std::optional<QString> read() const override { return _value; }
    void write(const QString &text) override { _value = text; }

private:
    std::optional<QString> _value;
};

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

// The program's two themes: the kit's slate schemes with the light one in
// the program's primary colour.
uikit::ThemeData lightTheme();
uikit::ThemeData darkTheme();

// Puts the provider's theme on the kit now and at every change.
void followThemeProvider(ThemeProvider &provider);

} // namespace velmaro
