#pragma once

#include <QColor>

namespace velmaro {

// The program's colour constants.
struct AppColors {
    // Primary buttons, highlighted menu entries, avatars and progress bars
    // of the light theme.
    static constexpr QRgb primaryArgb = 0xFF0044CC;
    static QColor primary() { return QColor::fromRgba(primaryArgb); }
};

} // namespace velmaro
