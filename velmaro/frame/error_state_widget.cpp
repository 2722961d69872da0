#include "velmaro/frame/error_state_widget.h"

#include "ui_kit/theme/palette.h"
#include "velmaro/frame/state_view.h"

namespace velmaro {

ErrorStateWidget::ErrorStateWidget(const QString &message, bool compact, QWidget *parent)
    : QWidget(parent) {
    buildStateView(this, QStringLiteral("circle-alert"), uikit::Role::destructiveText, message,
                   compact);
}

} // namespace velmaro
