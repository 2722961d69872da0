#include "velmaro/sales/payment_method_tiles.h"

#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "ui_kit/theme/typography.h"
#include "velmaro/frame/themed_widget.h"
#include "velmaro/shared/payment_method_badge.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace velmaro {

namespace {

constexpr int kIconSize = 22, kSpacing = 15, kHeight = 76;

class Tile : public ThemedWidget {
public:
    Tile(PaymentMethod method, QFont::Weight chosenWeight, PaymentMethodTiles *owner)
        : _method(method), _weight(chosenWeight), _owner(owner) {
        setFixedHeight(kHeight);
        setMinimumWidth(90);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(PaymentMethodBadge::label(method));
    }

protected:
    void paint(QPainter &p) override {
        const auto &pal = uikit::themeColors();
        const bool chosen = _owner->method() == _method;
        const qreal w = chosen ? 2 : 1;
        const QRectF box = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
        p.setPen(QPen(chosen ? pal.primary : pal.border, w));
        p.setBrush(chosen ? uikit::withAlpha(pal.primary, 0.08) : QColor(Qt::transparent));
        p.drawRoundedRect(box, uikit::radius(), uikit::radius());

        const QColor ink = chosen ? pal.primary : pal.foreground;
        QFont f = uikit::font(uikit::TextStyle::body, chosen ? _weight : QFont::Normal);
        const QFontMetrics fm(f);
        const int block = kIconSize + 6 + fm.height();
        const int top = (height() - block) / 2;
        p.drawPixmap((width() - kIconSize) / 2, top,
                     uikit::iconPixmap(PaymentMethodBadge::iconName(_method), ink, kIconSize,
                                       devicePixelRatioF()));
        p.setFont(f);
        p.setPen(ink);
        p.drawText(QRect(0, top + kIconSize + 6, width(), fm.height()), Qt::AlignCenter,
                   PaymentMethodBadge::label(_method));
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            emit _owner->chosen(_method);
    }

private:
    PaymentMethod _method;
    QFont::Weight _weight;
    PaymentMethodTiles *_owner;
};

} // namespace

PaymentMethodTiles::PaymentMethodTiles(PaymentMethod method, QFont::Weight chosenWeight,
                                       QWidget *parent)
    : QWidget(parent), _method(method) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    for (PaymentMethod m :
         {PaymentMethod::cash, PaymentMethod::card, PaymentMethod::bankTransfer}) {
        auto *tile = new Tile(m, chosenWeight, this);
        _tiles << tile;
        row->addWidget(tile, 1);
    }
}

void PaymentMethodTiles::setMethod(PaymentMethod method) {
    _method = method;
    for (QWidget *t : std::as_const(_tiles))
        t->update();
}

QWidget *PaymentMethodTiles::tile(PaymentMethod method) const { return _tiles.value(int(method)); }

} // namespace velmaro
