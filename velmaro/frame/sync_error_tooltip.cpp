#include "velmaro/frame/sync_error_tooltip.h"

#include "ui_kit/layout/laid_over.h"
#include "ui_kit/theme/typography.h"

#include <QPainter>

#include <algorithm>

namespace velmaro {

namespace {
constexpr int kPadX = 10, kPadY = 6, kMaxTextWidth = 320, kGap = 6, kRadius = 6, kMargin = 4;

QFont tipFont() {
    // The kit sizes its text in pixels.
    QFont f = uikit::font(uikit::TextStyle::small);
    f.setPixelSize(12);
    return f;
}
} // namespace

SyncErrorTooltip::SyncErrorTooltip(const QString &text, QWidget *window)
    : QWidget(window), _text(text) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // It stands over the menu, above the button.
    uikit::setLaidOver(this);
    setFont(tipFont());
    resize(sizeHint());
}

QRect SyncErrorTooltip::_textRect(int width) const {
    const QFontMetrics fm(font());
    return fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap | Qt::AlignLeft, _text);
}

int SyncErrorTooltip::_maxTextWidth() const {
    const QWidget *host = parentWidget();
    const int room = host ? host->width() - 2 * kMargin - 2 * kPadX : kMaxTextWidth;
    return std::max(40, std::min(kMaxTextWidth, room));
}

QSize SyncErrorTooltip::sizeHint() const {
    const QRect r = _textRect(_maxTextWidth());
    return {r.width() + 2 * kPadX, r.height() + 2 * kPadY};
}

void SyncErrorTooltip::placeAbove(const QWidget *anchor) {
    QWidget *host = parentWidget();
    if (!host || !anchor) return;
    const QSize size = sizeHint();
    const QPoint top = anchor->mapTo(host, QPoint(anchor->width() / 2, 0));
    int x = top.x() - size.width() / 2;
    x = std::clamp(x, kMargin, std::max(kMargin, host->width() - size.width() - kMargin));
    const int y = std::max(0, top.y() - kGap - size.height());
    setGeometry(x, y, size.width(), size.height());
    raise();
}

void SyncErrorTooltip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(backgroundArgb));
    p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    for (const uikit::PaintedText &t : paintedTexts())
        uikit::drawPainted(p, t);
}

QList<uikit::PaintedText> SyncErrorTooltip::paintedTexts() const {
    uikit::PaintedText t{_text, rect().adjusted(kPadX, kPadY, -kPadX, -kPadY), font(), Qt::white,
                         Qt::AlignLeft};
    t.wrap = true;
    return {t};
}

} // namespace velmaro
