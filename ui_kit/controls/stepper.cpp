#include "ui_kit/controls/stepper.h"

#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/theme.h"
#include "ui_kit/theme/typography.h"

#include <QMouseEvent>
#include <QPainter>

namespace uikit {

namespace {
constexpr int kDot = 28;
// The inset of the largest square inside the dot.
constexpr int kInner = 5;
} // namespace

Stepper::Stepper(const QStringList &steps, QWidget *parent) : QWidget(parent), _steps(steps) {
    setFixedHeight(kDot + 4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(uikit::font(TextStyle::small, QFont::Medium));
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void Stepper::setSteps(const QStringList &steps) {
    _steps = steps;
    updateGeometry();
    update();
    paintedTextsChanged(this);
}

void Stepper::setCurrent(int index) {
    _current = index;
    update();
    paintedTextsChanged(this);
}

QSize Stepper::sizeHint() const {
    int w = 0;
    for (const QString &s : _steps)
        w += kDot + 8 + fontMetrics().horizontalAdvance(s) + 48;
    return {w, kDot + 4};
}

QList<QRect> Stepper::_stepRects() const {
    // Each step: dot and label; the lines share the remaining width.
    QList<QRect> out;
    int natural = 0;
    for (const QString &s : _steps)
        natural += kDot + 8 + fontMetrics().horizontalAdvance(s);
    const int n = int(_steps.size());
    const int gap = n > 1 ? std::max(24, (width() - natural) / (n - 1)) : 0;
    int x = 0;
    for (const QString &s : _steps) {
        const int w = kDot + 8 + fontMetrics().horizontalAdvance(s);
        out.append(QRect(x, 2, w, kDot));
        x += w + gap;
    }
    return out;
}

void Stepper::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette &pal = themeColors();
    const auto rects = _stepRects();
    for (int i = 0; i < rects.size(); ++i) {
        const QRect r = rects[i];
        const QRectF dot(r.left() + 0.5, r.top() + 0.5, kDot - 1, kDot - 1);
        const bool done = i < _current, now = i == _current;
        if (i + 1 < rects.size()) {
            p.setPen(QPen(done ? pal.primary : pal.border, 1.5));
            p.drawLine(QPointF(r.right() + 12, r.center().y() + 0.5),
                       QPointF(rects[i + 1].left() - 12, r.center().y() + 0.5));
        }
        p.setPen(done || now ? Qt::NoPen : QPen(pal.input, 1));
        p.setBrush(done || now ? pal.primary : pal.background);
        p.drawEllipse(dot);
        if (done)
            p.drawPixmap(QPointF(dot.center().x() - 7, dot.center().y() - 7),
                         iconPixmap(QStringLiteral("check"), pal.primaryForeground, 14,
                                    devicePixelRatioF()));
    }
    for (const PaintedText &t : paintedTexts())
        drawPainted(p, t);
}

QList<PaintedText> Stepper::paintedTexts() const {
    const Palette &pal = themeColors();
    QList<PaintedText> out;
    const auto rects = _stepRects();
    for (int i = 0; i < rects.size(); ++i) {
        const QRect r = rects[i];
        const bool done = i < _current, now = i == _current;
        // A done step shows a check in place of its number, which sits in
        // the square inside the dot.
        if (!done)
            out.append(
                {QString::number(i + 1),
                 QRect(r.left() + kInner, r.top() + kInner, kDot - 2 * kInner, kDot - 2 * kInner),
                 font(), now ? pal.primaryForeground : pal.mutedForeground, Qt::AlignCenter});
        out.append({_steps[i],
                    QRect(r.left() + kDot + 8, r.top(), r.width() - kDot - 8, r.height()), font(),
                    now || done ? pal.foreground : pal.mutedForeground});
    }
    return out;
}

void Stepper::mouseReleaseEvent(QMouseEvent *e) {
    const auto rects = _stepRects();
    for (int i = 0; i < rects.size(); ++i)
        if (i < _current && rects[i].contains(e->position().toPoint())) emit stepClicked(i);
}

} // namespace uikit
