#include "velmaro/settings/settings_tile.h"

#include "ui_kit/controls/icon.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/layout/box_layouts.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace velmaro {

SettingsTile::SettingsTile(const QString &icon, const QString &title, const QString &subtitle,
                           QWidget *control, QWidget *parent)
    : uikit::Card(parent), _control(control) {
    setPadding(16);
    _title = new uikit::Text(title, uikit::TextStyle::label);
    auto *text = uikit::column({uikit::Item(_title)}, 2);
    if (!subtitle.isEmpty()) {
        auto *line =
            new uikit::Text(subtitle, uikit::TextStyle::small, uikit::Role::mutedForeground);
        line->setWordWrap(true);
        text->addWidget(line);
    }
    auto *row = uikit::row(
        {uikit::Item(new uikit::Icon(icon, 20)), uikit::Item::space(6), uikit::Item(text, 1)}, 8);
    if (control) row->addWidget(control, 0, Qt::AlignVCenter);
    body()->addLayout(row);
}

void SettingsTile::setTappable(bool on) {
    _tappable = on;
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SettingsTile::mouseReleaseEvent(QMouseEvent *e) {
    if (_tappable && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        emit tapped();
        return;
    }
    uikit::Card::mouseReleaseEvent(e);
}

} // namespace velmaro
