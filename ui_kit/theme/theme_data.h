#pragma once

#include "ui_kit/theme/palette.h"

#include <QString>

namespace uikit {

enum class Brightness { light, dark };

// "light" / "dark".
QString brightnessName(Brightness b);

struct ThemeData {
    Brightness brightness = Brightness::light;
    Palette palette;
    int radius = 8;
    QString fontFamily = QStringLiteral("Ubuntu");
};

// The kit's neutral slate schemes.
ThemeData lightSlate();
ThemeData darkSlate();

} // namespace uikit
