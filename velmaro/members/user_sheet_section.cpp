#include "velmaro/members/user_sheet_section.h"

#include "velmaro/frame/app_progress_indicator.h"

#include <QVBoxLayout>

namespace velmaro {

void UserSheetSection::addLoadingIndicator(QVBoxLayout *column) const {
    const int inset = window() ? int(window()->width() / 3.8) : 0;
    column->setContentsMargins(inset, 0, inset, 0);
    column->addSpacing(40);
    column->addWidget(new AppProgressIndicator);
    column->addStretch(1);
}

} // namespace velmaro
