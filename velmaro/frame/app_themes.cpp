#include "velmaro/frame/app_themes.h"

#include "ui_kit/theme/colors.h"
#include "velmaro/frame/app_colors.h"

namespace velmaro {

uikit::ThemeData lightTheme() {
    uikit::ThemeData t = uikit::lightSlate();
    uikit::Palette &p = t.palette;
    p.primary = AppColors::primary();
    p.primaryForeground = QColor(Qt::white);
    p.primaryHover = uikit::withAlpha(AppColors::primary(), 0.9);
    p.link = AppColors::primary();
    p.ring = uikit::withAlpha(AppColors::primary(), 0.55);
    p.selection = uikit::withAlpha(AppColors::primary(), 0.18);
    return t;
}

uikit::ThemeData darkTheme() { return uikit::darkSlate(); }

} // namespace velmaro
