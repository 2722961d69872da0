#include "ui_kit/layout/card.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/theme/paint.h"
#include "ui_kit/theme/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace uikit {

namespace {
constexpr int kShadowBlur = 8;
}

Card::Card(QWidget *parent) : QFrame(parent) { _build({}, {}); }

Card::Card(const QString &title, const QString &description, QWidget *parent) : QFrame(parent) {
    _build(title, description);
}

void Card::_build(const QString &title, const QString &description) {
    _outer = new QVBoxLayout(this);
    _outer->setContentsMargins(20, 18, 20, 20);
    _outer->setSpacing(16);
    if (!title.isEmpty() || !description.isEmpty()) {
        auto *header = new QVBoxLayout;
        header->setSpacing(4);
        if (!title.isEmpty()) {
            _title = new Text(title, TextStyle::h3);
            header->addWidget(_title);
        }
        if (!description.isEmpty()) {
            _description = new Text(description, TextStyle::small, Role::mutedForeground);
            _description->setWordWrap(true);
            header->addWidget(_description);
        }
        _outer->addLayout(header);
    }
    _body = new QVBoxLayout;
    _body->setSpacing(12);
    _outer->addLayout(_body);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void Card::setPadding(int px) {
    const int m = _elevated ? shadowMargin(kShadowBlur) : 0;
    _outer->setContentsMargins(px + m, px + m, px + m, px + m);
}

void Card::setElevated(bool on) {
    _elevated = on;
    const QMargins cm = _outer->contentsMargins();
    const int m = shadowMargin(kShadowBlur);
    _outer->setContentsMargins(on ? cm + QMargins(m, m, m, m) : cm - QMargins(m, m, m, m));
    update();
}

void Card::setMuted(bool on) {
    _muted = on;
    update();
}

void Card::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette &pal = themeColors();
    const qreal r = radius();
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (_elevated) {
        const int m = shadowMargin(kShadowBlur);
        box = QRectF(rect()).adjusted(m, m - 2, -m, -m - 2);
        paintShadow(p, box, r, kShadowBlur, pal.shadow, {0, 2});
    }
    p.setPen(QPen(pal.border, 1));
    p.setBrush(_muted ? pal.surface : pal.card);
    p.drawRoundedRect(box, r, r);
}

} // namespace uikit
