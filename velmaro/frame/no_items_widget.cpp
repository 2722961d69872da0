#include "velmaro/frame/no_items_widget.h"

#include "ui_kit/theme/palette.h"
#include "velmaro/frame/state_view.h"

namespace velmaro {

NoItemsWidget::NoItemsWidget(const QString &iconName, const QString &message, bool compact,
                             QWidget *parent)
    : QWidget(parent) {
    buildStateView(this, iconName, uikit::Role::mutedForeground, message, compact);
}

} // namespace velmaro
