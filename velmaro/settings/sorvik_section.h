#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace uikit {
class Slider;
class Switch;
class TextField;
} // namespace uikit

namespace velmaro {

class ImageWidget;
class OpenFileDialog;
class SecureStorage;
class SettingsTile;
class SorvikPreferencesManager;

// "Sorvik": what the entrance monitor shows (clock, notice, logo and
// background) and its voice alerts. Everything is stored at once; the
// monitor reads it when it starts.
class SorvikSection : public QWidget {
    Q_OBJECT
public:
    // The two pictures keep their paths in preferences of their own, built
    // on the store with the section.
    SorvikSection(SorvikPreferencesManager &preferences, SecureStorage &storage,
                  OpenFileDialog &files, QWidget *parent = nullptr);

    SettingsTile *clockTile() const { return _clockTile; }
    uikit::Switch *clockSwitch() const { return _clock; }
    uikit::Switch *noticeSwitch() const { return _notice; }
    uikit::TextField *noticeTitleField() const { return _title; }
    QPlainTextEdit *noticeTextField() const { return _text; }
    ImageWidget *logo() const { return _logo; }
    ImageWidget *background() const { return _background; }
    SettingsTile *voiceTile() const { return _voiceTile; }
    uikit::Switch *voiceSwitch() const { return _voice; }
    uikit::Slider *volumeSlider() const { return _volume; }

    static constexpr int noticeWidth = 400, sliderWidth = 500;

private:
    void _refresh();
    void _toggleVoiceAlerts();

    SorvikPreferencesManager &_preferences;
    SettingsTile *_clockTile;
    uikit::Switch *_clock;
    uikit::Switch *_notice;
    uikit::TextField *_title;
    QPlainTextEdit *_text;
    ImageWidget *_logo;
    ImageWidget *_background;
    SettingsTile *_voiceTile;
    uikit::Switch *_voice;
    uikit::Slider *_volume;
};

} // namespace velmaro
