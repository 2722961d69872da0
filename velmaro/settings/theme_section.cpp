#include "velmaro/settings/theme_section.h"

#include "ui_kit/controls/switch.h"
#include "velmaro/frame/theme_provider.h"
#include "velmaro/settings/settings_tile.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

namespace velmaro {

ThemeSection::ThemeSection(ThemeProvider &theme, QWidget *parent) : QWidget(parent), _theme(theme) {
    _switch = new uikit::Switch;
    _tile =
        new SettingsTile(QStringLiteral("moon"), QStringLiteral("Abilita tema scuro"), {}, _switch);
    _tile->setTappable(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_tile);
    column->addStretch(1);

    connect(_switch, &QAbstractButton::clicked, this,
            [this](bool on) { _theme.setBrightness(on ? Brightness::dark : Brightness::light); });
    connect(_tile, &SettingsTile::tapped, this, [this] {
        _theme.setBrightness(_theme.getBrightness() == Brightness::dark ? Brightness::light
                                                                        : Brightness::dark);
    });
    connect(&_theme, &ThemeProvider::changed, this, &ThemeSection::_refresh);
    _refresh();
}

void ThemeSection::_refresh() {
    const QSignalBlocker quiet(_switch);
    _switch->setChecked(_theme.getBrightness() == Brightness::dark);
}

} // namespace velmaro
