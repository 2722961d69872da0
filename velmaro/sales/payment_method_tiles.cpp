#include "velmaro/sales/payment_method_tiles.h"

#include "ui_kit/layout/painted_texts.h"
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

class Tile : public ThemedWidget, public uikit::PaintsTexts {
public:
    Tile(PaymentMethod method, QFont::Weight chosenWeight, PaymentMethodTiles *owner)
        : _method(method), _weight(chosenWeight), _owner(owner) {
        setFixedHeight(kHeight);
        setMinimumWidth(90);
        setCursor(Qt::PointingHandCursor);
    }

    QList<uikit::PaintedText> paintedTexts() const override {
        const auto &pal = uikit::themeColors();
        const bool chosen = _owner->method() == _method;
        const QFont f = _font(chosen);
        const int height = QFontMetrics(f).height();
        return {{PaymentMethodBadge::label(_method),
                 QRect(0, _top(f) + kIconSize + 6, width(), height), f,
                 chosen ? pal.primary : pal.foreground, Qt::AlignCenter}};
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
        p.drawPixmap((width() - kIconSize) / 2, _top(_font(chosen)),
                     uikit::iconPixmap(PaymentMethodBadge::iconName(_method), ink, kIconSize,
                                       devicePixelRatioF()));
        for (const uikit::PaintedText &t : paintedTexts())
            uikit::drawPainted(p, t);
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            emit _owner->chosen(_method);
    }

private:
    QFont _font(bool chosen) const {
        return uikit::font(uikit::TextStyle::body, chosen ? _weight : QFont::Normal);
    }
    // The icon's top: icon and label are centred as one block.
    int _top(const QFont &f) const {
        return (height() - (kIconSize + 6 + QFontMetrics(f).height())) / 2;
    }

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
