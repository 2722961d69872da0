#pragma once

#include "ui_kit/theme/theme_data.h"

#include <QObject>

#include <functional>

namespace uikit {

// The theme in force. Widgets read it when they paint and repaint on changed().
class Theme : public QObject {
    Q_OBJECT
public:
    static Theme &instance();

    const ThemeData &data() const { return _data; }
    const Palette &palette() const { return _data.palette; }
    Brightness brightness() const { return _data.brightness; }
    bool isDark() const { return _data.brightness == Brightness::dark; }
    int radius() const { return _data.radius; }
    QColor color(Role role) const;

    // Installs a theme: restyles the application and notifies every widget.
    void setData(const ThemeData &data);

    // What restyles the application, run by setData() before changed(). The
    // kit's start-up installs the stylesheet here, so the theme does not
    // depend on the stylesheet code that reads it.
    using Styler = std::function<void(const ThemeData &)>;
    void setStyler(Styler styler) { _styler = std::move(styler); }

signals:
    void changed();

private:
    Theme();
    ThemeData _data;
    Styler _styler;
};

// Shorthands for painting code.
inline const Palette &themeColors() { return Theme::instance().palette(); }
inline int radius() { return Theme::instance().radius(); }

} // namespace uikit
