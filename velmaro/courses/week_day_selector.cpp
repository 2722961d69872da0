#include "velmaro/courses/week_day_selector.h"

#include "ui_kit/theme/animations.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "ui_kit/theme/typography.h"
#include "velmaro/shared/calendar_names.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace velmaro {

namespace {
constexpr int kCells = 7, kGap = 6, kHeight = 76, kBoxW = 18, kBoxH = 16;
constexpr int kChangeMs = 150;
} // namespace

WeekDaySelector::WeekDaySelector(QWidget *parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _anim = new QVariantAnimation(this);
    _anim->setStartValue(0.0);
    _anim->setEndValue(1.0);
    connect(_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _progress = v.toReal();
        update();
    });
    connect(&uikit::Theme::instance(), &uikit::Theme::changed, this, qOverload<>(&QWidget::update));
}

void WeekDaySelector::setWeek(QDate weekStart, QDate selected, QDate today,
                              QMap<QDate, int> confirmed) {
    const bool changed = selected != _selected && _selected.isValid();
    _previous = _selected;
    _weekStart = weekStart;
    _selected = selected;
    _today = today;
    _confirmed = std::move(confirmed);
    _anim->stop();
    const int ms = uikit::animationMs(kChangeMs);
    if (changed && ms > 0) {
        _progress = 0;
        _anim->setDuration(ms);
        _anim->start();
    } else {
        _progress = 1;
    }
    update();
}

QString WeekDaySelector::cellLabel(int cell) const { return shortWeekdayName(cell + 1).toUpper(); }

int WeekDaySelector::cellCount(int cell) const { return _confirmed.value(dayAt(cell), 0); }

QRect WeekDaySelector::cellRect(int cell) const {
    const qreal w = (width() - kGap * (kCells - 1)) / qreal(kCells);
    const int left = int(cell * (w + kGap));
    const int right = int(cell * (w + kGap) + w);
    return {left, 0, right - left, height()};
}

QSize WeekDaySelector::sizeHint() const { return {7 * 64, kHeight}; }

void WeekDaySelector::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    _draw(&p);
}

QList<uikit::PaintedText> WeekDaySelector::paintedTexts() const { return _draw(nullptr); }

QList<uikit::PaintedText> WeekDaySelector::_draw(QPainter *p) const {
    QList<uikit::PaintedText> texts;
    const auto text = [&](const uikit::PaintedText &t) {
        texts << t;
        if (p) uikit::drawPainted(*p, t);
    };
    const uikit::Palette &pal = uikit::themeColors();
    const QColor primary = pal.primary;
    const QColor grey(0x9E, 0x9E, 0x9E);
    for (int c = 0; c < kCells; ++c) {
        const QDate day = dayAt(c);
        const QRectF box = QRectF(cellRect(c)).adjusted(1, 1, -1, -1);
        // How selected the cell is during the change (fading in or out).
        const qreal sel = day == _selected ? _progress : day == _previous ? 1 - _progress : 0;
        const bool today = day == _today;
        QColor fill = Qt::transparent, border = uikit::withAlpha(grey, 0.15);
        qreal borderWidth = 1;
        if (today) {
            fill = uikit::withAlpha(primary, 0.04);
            border = uikit::withAlpha(primary, 0.20);
        }
        if (sel > 0) {
            fill = uikit::mix(uikit::withAlpha(primary, 0.12), fill, sel);
            border = uikit::mix(uikit::withAlpha(primary, 0.5), border, sel);
            borderWidth = 1 + 0.5 * sel;
        }
        if (p) {
            p->setPen(QPen(border, borderWidth));
            p->setBrush(fill);
            p->drawRoundedRect(box, 10, 10);
        }

        const bool selected = sel >= 0.5;
        QColor labelColour = pal.mutedForeground, numberColour = pal.foreground;
        if (selected) {
            labelColour = numberColour = primary;
        } else if (today) {
            // 0.7 of the primary reads at 3.9:1 on the day's tint; 0.77 at 4.5:1.
            labelColour = uikit::withAlpha(primary, 0.77);
        }
        QFont label =
            uikit::font(uikit::TextStyle::caption, selected || today ? QFont::Bold : QFont::Medium);
        label.setPixelSize(10);
        label.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
        QFont number = uikit::font(uikit::TextStyle::large, selected ? QFont::Bold : QFont::Medium);
        number.setPixelSize(15);

        int y = int(box.top()) + 9;
        const int labelH = QFontMetrics(label).height();
        text({cellLabel(c), QRectF(box.left(), y, box.width(), labelH).toRect(), label, labelColour,
              Qt::AlignCenter});
        y += labelH + 2;
        const int numberH = QFontMetrics(number).height();
        text({QString::number(day.day()), QRectF(box.left(), y, box.width(), numberH).toRect(),
              number, numberColour, Qt::AlignCenter});
        y += numberH + 3;
        if (const int n = cellCount(c); n > 0) {
            const QRectF count(box.center().x() - kBoxW / 2.0, y, kBoxW, kBoxH);
            if (p) {
                p->setPen(Qt::NoPen);
                p->setBrush(selected ? primary : uikit::withAlpha(primary, 0.2));
                p->drawRoundedRect(count, 5, 5);
            }
            QFont small = uikit::font(uikit::TextStyle::caption, QFont::Bold);
            small.setPixelSize(10);
            text({QString::number(n), count.toRect(), small,
                  selected ? pal.primaryForeground : primary, Qt::AlignCenter});
        }
    }
    return texts;
}

void WeekDaySelector::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) return;
    for (int c = 0; c < kCells; ++c)
        if (cellRect(c).contains(e->position().toPoint())) {
            emit daySelected(dayAt(c));
            return;
        }
}

} // namespace velmaro
