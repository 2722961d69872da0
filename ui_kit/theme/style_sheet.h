#pragma once

#include <QString>

namespace uikit {

struct ThemeData;

// The application stylesheet of a theme: the stock widgets that the kit does
// not paint itself (line edits, text areas, scroll bars, menus, tool tips,
// item views) drawn in the theme's colours.
QString styleSheet(const ThemeData &theme);

// Puts a theme on the running application: palette, font and stylesheet.
// Does nothing before a QApplication exists.
void applyStyle(const ThemeData &theme);

} // namespace uikit
