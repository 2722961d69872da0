#include "velmaro/courses/shift_card.h"

#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/paint.h"
#include "ui_kit/theme/theme.h"
#include "ui_kit/theme/typography.h"
#include "velmaro/frame/day_drag.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace velmaro {

namespace {
constexpr int kPad = 8, kLineGap = 2, kMarker = 18, kMarkerIcon = 11;

QFont timesFont() { return uikit::font(uikit::TextStyle::small, QFont::DemiBold); }
QFont nameFont() { return uikit::font(uikit::TextStyle::caption); }
} // namespace

ShiftCard::ShiftCard(std::shared_ptr<Shift> shift, QWidget *parent)
    : QWidget(parent), _shift(std::move(shift)) {
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(_shift->name.value_or(QString()));
    connect(&uikit::Theme::instance(), &uikit::Theme::changed, this, qOverload<>(&QWidget::update));
}

QString ShiftCard::timesText(const Shift &shift) {
    return shift.start.format24Hour() + QStringLiteral(" – ") + shift.end.format24Hour();
}

QSize ShiftCard::sizeHint() const {
    if (_dragging) return {80, outlineHeight};
    int h = kPad + QFontMetrics(timesFont()).height() + kPad;
    if (_shift->name && !_shift->name->isEmpty()) h += kLineGap + QFontMetrics(nameFont()).height();
    return {80, h + markerOverhang};
}

QRect ShiftCard::_cardRect() const {
    return rect().adjusted(0, 0, -markerOverhang, -markerOverhang);
}

void ShiftCard::setDragging(bool on) {
    _dragging = on;
    setCursor(on ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    updateGeometry();
    update();
}

void ShiftCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const uikit::Palette &pal = uikit::themeColors();
    const qreal r = uikit::radius();
    if (_dragging) {
        // Where the card was: a faint dashed outline.
        QPen pen(uikit::withAlpha(pal.primary, 0.35), 1.2, Qt::DashLine);
        p.setPen(pen);
        p.setBrush(uikit::withAlpha(pal.primary, 0.04));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), r, r);
        return;
    }
    const QRectF card = QRectF(_cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(underMouse() ? uikit::withAlpha(pal.primary, 0.45) : pal.border, 1));
    p.setBrush(pal.card);
    p.drawRoundedRect(card, r, r);

    for (const uikit::PaintedText &t : paintedTexts())
        uikit::drawPainted(p, t);
    if (showsBookableMarker()) {
        // Astride the card's bottom right corner.
        const QRectF marker(width() - kMarker, height() - kMarker, kMarker, kMarker);
        p.setPen(QPen(pal.background, 1.5));
        p.setBrush(pal.primary);
        p.drawEllipse(marker.adjusted(0.75, 0.75, -0.75, -0.75));
        const QPixmap icon = uikit::iconPixmap(QStringLiteral("smartphone"), pal.primaryForeground,
                                               kMarkerIcon, devicePixelRatioF());
        p.drawPixmap(QPointF(marker.center().x() - kMarkerIcon / 2.0,
                             marker.center().y() - kMarkerIcon / 2.0),
                     icon);
    }
}

QList<uikit::PaintedText> ShiftCard::paintedTexts() const {
    if (_dragging) return {};
    const uikit::Palette &pal = uikit::themeColors();
    const QRect text = _cardRect().adjusted(kPad, kPad, -kPad, -kPad);
    const QFontMetrics tm(timesFont());
    QList<uikit::PaintedText> out{{tm.elidedText(timesText(), Qt::ElideRight, text.width()),
                                   QRect(text.left(), text.top(), text.width(), tm.height()),
                                   timesFont(), pal.cardForeground,
                                   Qt::AlignLeft | Qt::AlignVCenter, true}};
    if (_shift->name && !_shift->name->isEmpty()) {
        const QFontMetrics nm(nameFont());
        out << uikit::PaintedText{
            nm.elidedText(*_shift->name, Qt::ElideRight, text.width()),
            QRect(text.left(), text.top() + tm.height() + kLineGap, text.width(), nm.height()),
            nameFont(),
            pal.mutedForeground,
            Qt::AlignLeft | Qt::AlignVCenter,
            true};
    }
    return out;
}

int ShiftCard::dragImageMargin() { return DayDrag::pictureMargin(); }

DayDrag::Picture ShiftCard::dragImage() const {
    const QSize card(std::max(96, _cardRect().width()),
                     QFontMetrics(timesFont()).height() + 2 * kPad);
    return DayDrag::cardPicture(timesText(), timesFont(), card, devicePixelRatioF());
}

void ShiftCard::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    _pressed = true;
    _pressPos = e->position().toPoint();
}

void ShiftCard::mouseMoveEvent(QMouseEvent *e) {
    if (!_pressed) return QWidget::mouseMoveEvent(e);
    const QPoint global = e->globalPosition().toPoint();
    if (_dragging) {
        emit dragMoved(global);
        return;
    }
    if ((e->position().toPoint() - _pressPos).manhattanLength() >=
        QApplication::startDragDistance())
        emit dragStarted(global, _pressPos);
}

void ShiftCard::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !_pressed) return QWidget::mouseReleaseEvent(e);
    _pressed = false;
    if (_dragging) {
        emit dragEnded(e->globalPosition().toPoint());
        return;
    }
    if (rect().contains(e->position().toPoint())) emit tapped();
}

void ShiftCard::contextMenuEvent(QContextMenuEvent *e) {
    e->accept();
    emit menuRequested();
}

} // namespace velmaro
