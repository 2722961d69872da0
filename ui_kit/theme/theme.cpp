#include "ui_kit/theme/theme.h"

namespace uikit {

Theme::Theme() : _data(lightSlate()) {}

Theme &Theme::instance() {
    static Theme theme;
    return theme;
}

QColor Theme::color(Role role) const {
    const Palette &p = _data.palette;
    switch (role) {
    case Role::foreground:
        return p.foreground;
    case Role::mutedForeground:
        return p.mutedForeground;
    case Role::primary:
        return p.primary;
    case Role::primaryForeground:
        return p.primaryForeground;
    case Role::secondaryForeground:
        return p.secondaryForeground;
    case Role::destructive:
        return p.destructive;
    case Role::destructiveText:
        return p.destructiveText;
    case Role::success:
        return p.success;
    case Role::warning:
        return p.warning;
    case Role::border:
        return p.border;
    case Role::white:
        return QColor(Qt::white);
    }
    return p.foreground;
}

void Theme::setData(const ThemeData &data) {
    _data = data;
    if (_styler) _styler(_data);
    emit changed();
}

} // namespace uikit
