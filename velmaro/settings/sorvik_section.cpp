#include "velmaro/settings/sorvik_section.h"

#include "ui_kit/controls/slider.h"
#include "ui_kit/controls/switch.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/fields/text_field.h"
#include "ui_kit/layout/box_layouts.h"
#include "ui_kit/layout/card.h"
#include "ui_kit/layout/scroll_area.h"
#include "ui_kit/layout/separator.h"
#include "velmaro/settings/image_widget.h"
#include "velmaro/settings/settings_tile.h"
#include "velmaro_core/preferences/sorvik_preferences_manager.h"

#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace velmaro {

namespace {
constexpr int kNoticeLines = 3;

uikit::Text *heading(const QString &text) { return new uikit::Text(text, uikit::TextStyle::h3); }

// The notice's text, three lines high (it scrolls from the fourth on).
QPlainTextEdit *noticeText(const QString &text) {
    auto *edit = new QPlainTextEdit;
    edit->setPlaceholderText(QStringLiteral("Contenuto avviso"));
    edit->setTabChangesFocus(true);
    edit->setPlainText(text);
    const int padding = 12; // the kit's padding of a text area, above and below
    edit->setFixedHeight(kNoticeLines * edit->fontMetrics().lineSpacing() +
                         int(2 * edit->document()->documentMargin()) + 2 * edit->frameWidth() +
                         padding);
    return edit;
}
} // namespace

SorvikSection::SorvikSection(SorvikPreferencesManager &preferences, SecureStorage &storage,
                             OpenFileDialog &files, QWidget *parent)
    : QWidget(parent), _preferences(preferences) {
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 12, 12);
    list->setSpacing(12);

    list->addWidget(heading(QStringLiteral("Aspetto")));
    _clock = new uikit::Switch;
    _clockTile = new SettingsTile(
        QStringLiteral("clock"), QStringLiteral("Mostra orologio"),
        QStringLiteral("Il fuso orario verrà rilevato automaticamente dal dispositivo"), _clock);
    _clockTile->setTappable(true);
    list->addWidget(_clockTile);

    auto *notice = new uikit::Card;
    _notice = new uikit::Switch(QStringLiteral("Mostra avviso"));
    auto *noticeHead =
        uikit::column({uikit::Item(new uikit::Text(QStringLiteral("Avviso"), uikit::TextStyle::h4)),
                       uikit::Item(new uikit::Text(
                           QStringLiteral("Specifica un avviso da mostrare ai tuoi utenti"),
                           uikit::TextStyle::small, uikit::Role::mutedForeground))},
                      2);
    notice->body()->addLayout(
        uikit::row({uikit::Item(noticeHead, 1), uikit::Item(_notice, 0, Qt::AlignTop)}));
    _title = new uikit::TextField({}, QStringLiteral("Titolo avviso"));
    _title->setText(_preferences.noticeTitle().as<QString>().value_or(QString()));
    _title->setFixedWidth(noticeWidth);
    _text = noticeText(_preferences.noticeText().as<QString>().value_or(QString()));
    _text->setFixedWidth(noticeWidth);
    notice->body()->addWidget(_title);
    notice->body()->addWidget(_text);
    list->addWidget(notice);

    auto *images = new uikit::Card(QStringLiteral("Immagini"),
                                   QStringLiteral("Modifica le immagini del Sorvik"));
    _logo = new ImageWidget(
        QStringLiteral("Logo"),
        std::make_unique<Preference>(PreferencesKeys::logoImagePath, StoredValue{}, storage), files,
        nullptr, ImageWidget::Fit::whole);
    _background = new ImageWidget(
        QStringLiteral("Immagine di sfondo"),
        std::make_unique<Preference>(PreferencesKeys::backgroundImagePath, StoredValue{}, storage),
        files);
    images->body()->addLayout(
        uikit::row({uikit::Item(_logo), uikit::Item(_background), uikit::Item::fill()}, 20));
    list->addWidget(images);

    list->addWidget(new uikit::Separator);
    list->addWidget(heading(QStringLiteral("Avvisi vocali")));
    _voice = new uikit::Switch;
    _voiceTile = new SettingsTile(
        QStringLiteral("megaphone"), QStringLiteral("Abilita avvisi vocali"),
        QStringLiteral("Se abilitato il Sorvik segnalerà eventuali problemi con un avviso vocale"),
        _voice);
    _voiceTile->setTappable(true);
    list->addWidget(_voiceTile);
    _volume = new uikit::Slider(0, 100);
    _volume->setFixedWidth(sliderWidth);
    _volume->setValue(_preferences.volume().typed<double>());
    list->addWidget(new SettingsTile(
        QStringLiteral("volume-2"), QStringLiteral("Volume avvisi vocali"),
        QStringLiteral("Se abilitati, puoi regolare gli avvisi vocali da qui"), _volume));
    list->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(uikit::scrollArea(content));

    connect(_clock, &QAbstractButton::clicked, this, [this](bool on) {
        _preferences.setShowWatch(on);
        _refresh();
    });
    connect(_clockTile, &SettingsTile::tapped, this, [this] {
        _preferences.setShowWatch(!_preferences.clockShown().typed<bool>());
        _refresh();
    });
    connect(_notice, &QAbstractButton::clicked, this, [this](bool on) {
        _preferences.noticeShown().write(on, false);
        _refresh();
    });
    connect(_title, &uikit::TextField::textEdited, this,
            [this](const QString &text) { _preferences.setAlertTitle(text); });
    connect(_text, &QPlainTextEdit::textChanged, this,
            [this] { _preferences.setAlertSubtitle(_text->toPlainText()); });
    connect(_voice, &QAbstractButton::clicked, this, [this] { _toggleVoiceAlerts(); });
    connect(_voiceTile, &SettingsTile::tapped, this, [this] { _toggleVoiceAlerts(); });
    connect(_volume, &uikit::Slider::moved, this,
            [this](double volume) { _preferences.setVolume(volume); });
    _refresh();
}

void SorvikSection::_toggleVoiceAlerts() {
    if (_preferences.voiceAlertsOn().typed<bool>())
        _preferences.disableSoundAlerts();
    else
        _preferences.enableSoundAlerts();
    _refresh();
}

void SorvikSection::_refresh() {
    const QSignalBlocker a(_clock), b(_notice), c(_voice);
    _clock->setChecked(_preferences.clockShown().typed<bool>());
    _notice->setChecked(_preferences.noticeShown().typed<bool>());
    _voice->setChecked(_preferences.voiceAlertsOn().typed<bool>());
}

} // namespace velmaro
