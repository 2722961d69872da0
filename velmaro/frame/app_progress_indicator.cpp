#include "velmaro/frame/app_progress_indicator.h"

#include "ui_kit/feedback/progress_bar.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/frame/app_colors.h"

#include <QHBoxLayout>

namespace velmaro {

AppProgressIndicator::AppProgressIndicator(int width, QWidget *parent) : QWidget(parent) {
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _bar = new uikit::ProgressBar;
    _bar->setBarHeight(3);
    _bar->setFixedWidth(width);
    const bool dark = uikit::Theme::instance().isDark();
    _bar->setColor(dark ? uikit::themeColors().primary : AppColors::primary());
    l->addWidget(_bar, 0, Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

} // namespace velmaro
