#pragma once

#include <QWidget>

namespace uikit {
class Switch;
}

namespace velmaro {

class SettingsTile;
class ThemeProvider;

// "Aspetto": the dark theme on or off. The switch and a tap on its row both
// change the theme of the whole program at once.
class ThemeSection : public QWidget {
    Q_OBJECT
public:
    explicit ThemeSection(ThemeProvider &theme, QWidget *parent = nullptr);

    uikit::Switch *darkSwitch() const { return _switch; }
    SettingsTile *tile() const { return _tile; }

private:
    void _refresh();

    ThemeProvider &_theme;
    uikit::Switch *_switch;
    SettingsTile *_tile;
};

} // namespace velmaro
