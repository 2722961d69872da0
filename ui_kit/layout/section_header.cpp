#include "ui_kit/layout/section_header.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/layout/box_layouts.h"

namespace uikit {

QWidget *sectionHeader(const QString &title, const QString &description, QWidget *parent) {
    auto *col = column({new Text(title, TextStyle::h3)}, 3);
    if (!description.isEmpty()) {
        auto *d = new Text(description, TextStyle::small, Role::mutedForeground);
        d->setWordWrap(true);
        col->addWidget(d);
    }
    return wrap(col, parent);
}

} // namespace uikit
