#include "velmaro/shared/shift_day_column.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/shared/calendar_names.h"

#include <QPainter>
#include <QVBoxLayout>

namespace velmaro {

ShiftDayColumn::ShiftDayColumn(int dayOfWeek, bool isToday, QWidget *parent)
    : QWidget(parent), _day(dayOfWeek), _today(isToday) {
    _col = new QVBoxLayout(this);
    _col->setContentsMargins(6, 6, 6, 6);
    _col->setSpacing(6);
    _add = uikit::Button::iconOnly(QStringLiteral("plus"), uikit::Button::Variant::ghost,
                                   uikit::Button::Size::iconSmall);
    _add->setFullWidth(true);
    _add->setToolTip(QStringLiteral("Nuovo turno di ") + longWeekdayName(dayOfWeek));
    _add->setContextMenuPolicy(Qt::CustomContextMenu);
    _col->addWidget(_add);
    _col->addStretch(1);
    connect(&uikit::Theme::instance(), &uikit::Theme::changed, this, qOverload<>(&QWidget::update));
}

void ShiftDayColumn::addCard(QWidget *card) {
    // Above the add button, in the order given.
    _col->insertWidget(int(_cards.size()), card);
    _cards << card;
}

void ShiftDayColumn::setDropHighlight(bool on) {
    if (_highlight == on) return;
    _highlight = on;
    update();
}

void ShiftDayColumn::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const uikit::Palette &pal = uikit::themeColors();
    QColor fill = Qt::transparent, border = uikit::withAlpha(pal.border, 0.8);
    qreal width = 1;
    if (_highlight) {
        fill = uikit::withAlpha(pal.primary, 0.10);
        border = pal.primary;
        width = 2;
    } else if (_today) {
        fill = uikit::withAlpha(pal.primary, 0.04);
        border = uikit::withAlpha(pal.primary, 0.25);
    }
    const qreal inset = width / 2;
    p.setPen(QPen(border, width));
    p.setBrush(fill);
    const qreal r = uikit::radius();
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), r, r);
}

} // namespace velmaro
