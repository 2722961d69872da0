#pragma once

#include <QColor>
#include <QObject>
#include <QString>

namespace uikit {

enum class Brightness { light, dark };

// "light" / "dark".
QString brightnessName(Brightness b);

// Every colour the kit paints with. The stylesheet and the custom-painted
// widgets read the same values, so a theme change reaches both.
struct Palette {
    QColor background;  // page
    QColor foreground;  // body text
    QColor surface;     // side columns and app chrome behind cards
    QColor card;
    QColor cardForeground;
    QColor popover;
    QColor popoverForeground;
    QColor primary;
    QColor primaryForeground;
    QColor primaryHover;
    QColor secondary;
    QColor secondaryForeground;
    QColor secondaryHover;
    QColor muted;
    QColor mutedForeground;
    QColor accent; // hover of ghost and outline controls, selected rows
    QColor accentForeground;
    QColor destructive;
    QColor destructiveForeground;
    QColor destructiveHover;
    QColor destructiveText; // destructive icons and error lines on the page
    QColor success;
    QColor successForeground;
    QColor warning;
    QColor warningForeground;
    QColor border;
    QColor input;
    QColor ring;
    QColor selection;
    QColor scrim;  // behind dialogs and sheets
    QColor shadow; // colour of soft shadows (alpha included)
};

// A palette role, for widgets that take "which colour" as a setting.
enum class Role {
    foreground,
    mutedForeground,
    primary,
    primaryForeground,
    secondaryForeground,
    destructive,
    destructiveText,
    success,
    warning,
    border,
    white,
};

struct ThemeData {
    Brightness brightness = Brightness::light;
    Palette palette;
    int radius = 8;
    QString fontFamily = QStringLiteral("Ubuntu");
};

// The kit's neutral slate schemes.
ThemeData lightSlate();
ThemeData darkSlate();

// Colour with its alpha replaced (0..1).
QColor withAlpha(QColor c, qreal alpha);
// a blended over b by t (0 = b, 1 = a).
QColor mix(const QColor &a, const QColor &b, qreal t);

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

signals:
    void changed();

private:
    Theme();
    ThemeData _data;
};

// Shorthands for painting code.
inline const Palette &themeColors() { return Theme::instance().palette(); }
inline int radius() { return Theme::instance().radius(); }

} // namespace uikit
