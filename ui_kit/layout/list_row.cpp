#include "ui_kit/layout/list_row.h"

#include "ui_kit/controls/icon.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace uikit {

ListRow::ListRow(QWidget *parent) : QWidget(parent) {
    auto *r = new QHBoxLayout(this);
    r->setContentsMargins(12, 10, 12, 10);
    r->setSpacing(12);
    _lead = new QHBoxLayout;
    _lead->setSpacing(12);
    r->addLayout(_lead);
    auto *col = new QVBoxLayout;
    col->setSpacing(3);
    _title = new Text({}, TextStyle::body);
    _title->setWeight(QFont::Medium);
    col->addWidget(_title);
    _subRow = new QWidget;
    auto *sub = new QHBoxLayout(_subRow);
    sub->setContentsMargins(0, 0, 0, 0);
    sub->setSpacing(5);
    _subIcon = new Icon({}, 13, Role::mutedForeground);
    _subtitle = new Text({}, TextStyle::small, Role::mutedForeground);
    sub->addWidget(_subIcon);
    sub->addWidget(_subtitle, 1);
    _subIcon->hide();
    col->addWidget(_subRow);
    _subRow->hide();
    r->addLayout(col, 1);
    _trail = new QHBoxLayout;
    _trail->setSpacing(6);
    r->addLayout(_trail);
    _title->hide();
    setAttribute(Qt::WA_Hover);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void ListRow::addLeading(QWidget *w) { _lead->addWidget(w, 0, Qt::AlignVCenter); }
void ListRow::addTrailing(QWidget *w) { _trail->addWidget(w, 0, Qt::AlignVCenter); }
void ListRow::setTitle(const QString &title) {
    _title->setText(title);
    // An empty title takes no line: the subtitle alone is centred.
    _title->setVisible(!title.isEmpty());
}

void ListRow::setSubtitle(const QString &text, const QString &iconName) {
    _subtitle->setText(text);
    _subIcon->setName(iconName);
    _subIcon->setVisible(!iconName.isEmpty());
    _subRow->setVisible(!text.isEmpty());
}

void ListRow::setBorder(bool on) {
    _border = on;
    update();
}

void ListRow::setClickable(bool on) {
    _clickable = on;
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ListRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const Palette &pal = themeColors();
    if (_clickable && underMouse()) p.fillRect(rect(), withAlpha(pal.accent, 0.7));
    if (_border) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(pal.border, 0.8));
        p.drawLine(QPointF(0, height() - 0.4), QPointF(width(), height() - 0.4));
    }
}

void ListRow::mouseReleaseEvent(QMouseEvent *e) {
    if (_clickable && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

} // namespace uikit
