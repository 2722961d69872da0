#include "velmaro/sales/shad_stepper.h"

#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "ui_kit/theme/typography.h"
#include "velmaro/frame/app_colors.h"

#include <QPainter>

namespace velmaro {

namespace {
// The green of the steps already done, as the validation badges use it.
const QColor done(0x4caf50);
constexpr int kMinLine = 24;
} // namespace

ShadStepper::ShadStepper(QList<Step> steps, int current, QWidget *parent)
    : QWidget(parent), _steps(std::move(steps)), _current(current) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&uikit::Theme::instance(), &uikit::Theme::changed, this, qOverload<>(&QWidget::update));
}

void ShadStepper::setCurrent(int index) {
    _current = index;
    update();
}

QFont ShadStepper::_labelFont(bool current) const {
    return uikit::font(uikit::TextStyle::body, current ? QFont::Medium : QFont::Normal);
}

QSize ShadStepper::minimumSizeHint() const {
    int w = 0;
    for (int i = 0; i < _steps.size(); ++i) {
        w += badgeSize + labelGap +
             QFontMetrics(_labelFont(i == _current)).horizontalAdvance(_steps[i].label);
        if (i + 1 < _steps.size()) w += 2 * lineGap + kMinLine;
    }
    return {w, badgeSize + 4};
}

QSize ShadStepper::sizeHint() const { return minimumSizeHint(); }

void ShadStepper::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    _draw(&p);
}

QList<uikit::PaintedText> ShadStepper::_draw(QPainter *p) const {
    QList<uikit::PaintedText> texts;
    const auto &pal = uikit::themeColors();
    const QColor primary = AppColors::primary();
    const qreal dpr = devicePixelRatioF();

    // The room the steps do not take goes to the lines, shared alike.
    int fixed = 0;
    for (int i = 0; i < _steps.size(); ++i)
        fixed += badgeSize + labelGap +
                 QFontMetrics(_labelFont(i == _current)).horizontalAdvance(_steps[i].label);
    const int lines = int(_steps.size()) - 1;
    const int lineLength =
        lines > 0 ? std::max(kMinLine, (width() - fixed - lines * 2 * lineGap) / lines) : 0;
    const qreal mid = height() / 2.0;

    qreal x = 0;
    for (int i = 0; i < _steps.size(); ++i) {
        const bool before = i < _current, current = i == _current;
        const QRectF circle(x + 1, mid - badgeSize / 2.0 + 1, badgeSize - 2, badgeSize - 2);
        if (p) {
            QColor ink;
            if (before) {
                p->setPen(QPen(done, 2));
                p->setBrush(uikit::withAlpha(done, 0.3));
                ink = done;
            } else if (current) {
                p->setPen(QPen(primary, 2));
                p->setBrush(uikit::withAlpha(primary, 0.1));
                ink = primary;
            } else {
                p->setPen(QPen(pal.border, 2));
                p->setBrush(Qt::NoBrush);
                ink = pal.mutedForeground;
            }
            p->drawEllipse(circle);
            const QString icon = before ? QStringLiteral("check") : _steps[i].icon;
            p->drawPixmap(QPointF(circle.center().x() - iconSize / 2.0, mid - iconSize / 2.0),
                          uikit::iconPixmap(icon, ink, iconSize, dpr));
        }
        x += badgeSize + labelGap;

        // The label in the theme's primary, which reads on the dark page too.
        const QFont f = _labelFont(current);
        const int labelWidth = QFontMetrics(f).horizontalAdvance(_steps[i].label);
        texts << uikit::PaintedText{_steps[i].label,
                                    QRectF(x, 0, labelWidth + 1, height()).toRect(), f,
                                    current ? pal.primary : pal.mutedForeground};
        if (p) uikit::drawPainted(*p, texts.last());
        x += labelWidth;

        if (i < lines) {
            x += lineGap;
            if (p) {
                p->setPen(QPen(before ? pal.primary : pal.border, 1));
                p->drawLine(QPointF(x, mid), QPointF(x + lineLength, mid));
            }
            x += lineLength + lineGap;
        }
    }
    return texts;
}

} // namespace velmaro
