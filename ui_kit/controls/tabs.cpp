#include "ui_kit/controls/tabs.h"

#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/paint.h"
#include "ui_kit/theme/theme.h"
#include "ui_kit/theme/typography.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace uikit {

namespace {
constexpr int kH = 36, kPad = 4, kTabPad = 14;
}

Tabs::Tabs(QWidget *parent) : QWidget(parent) {
    setFixedHeight(kH);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(uikit::font(TextStyle::small, QFont::Medium));
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

int Tabs::addTab(const QString &label) {
    _labels.append(label);
    updateGeometry();
    update();
    paintedTextsChanged(this);
    return int(_labels.size()) - 1;
}

void Tabs::setTabs(const QStringList &labels) {
    _labels = labels;
    _index = std::clamp(_index, 0, std::max(0, int(labels.size()) - 1));
    updateGeometry();
    update();
    paintedTextsChanged(this);
}

void Tabs::setCurrentIndex(int index) {
    if (index < 0 || index >= _labels.size() || index == _index) return;
    _index = index;
    update();
    emit currentChanged(index);
}

void Tabs::setExpanding(bool on) {
    _expanding = on;
    setSizePolicy(on ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    update();
}

QSize Tabs::sizeHint() const {
    int w = 2 * kPad;
    for (const QString &l : _labels)
        w += fontMetrics().horizontalAdvance(l) + 2 * kTabPad;
    return {w, kH};
}

QList<QRect> Tabs::_tabRects() const {
    QList<QRect> out;
    const int n = int(_labels.size());
    if (n == 0) return out;
    const int inner = width() - 2 * kPad;
    const int natural = sizeHint().width() - 2 * kPad;
    int x = kPad;
    for (int i = 0; i < n; ++i) {
        const int nat = fontMetrics().horizontalAdvance(_labels[i]) + 2 * kTabPad;
        const int w = _expanding ? (i == n - 1 ? inner + kPad - x : inner / n)
                                 : nat + (i == n - 1 ? std::max(0, inner - natural) : 0);
        out.append(QRect(x, kPad, w, kH - 2 * kPad));
        x += w;
    }
    return out;
}

void Tabs::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette &pal = themeColors();
    p.setPen(Qt::NoPen);
    p.setBrush(pal.muted);
    p.drawRoundedRect(QRectF(rect()), radius(), radius());
    const auto rects = _tabRects();
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF r = rects[i];
        if (i == _index) {
            paintShadow(p, r, radius() - 2, 3, withAlpha(pal.shadow, pal.shadow.alphaF() * 0.8),
                        {0, 1});
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::instance().isDark() ? pal.background : QColor(Qt::white));
            p.drawRoundedRect(r, radius() - 2, radius() - 2);
        }
    }
    for (const PaintedText &t : paintedTexts())
        drawPainted(p, t);
}

QList<PaintedText> Tabs::paintedTexts() const {
    const Palette &pal = themeColors();
    QList<PaintedText> out;
    const auto rects = _tabRects();
    for (int i = 0; i < rects.size(); ++i)
        out.append({_labels[i], rects[i], font(),
                    i == _index   ? pal.foreground
                    : i == _hover ? mix(pal.foreground, pal.mutedForeground, 0.5)
                                  : pal.mutedForeground,
                    Qt::AlignCenter});
    return out;
}

void Tabs::mousePressEvent(QMouseEvent *e) {
    const auto rects = _tabRects();
    for (int i = 0; i < rects.size(); ++i)
        if (rects[i].contains(e->position().toPoint())) setCurrentIndex(i);
}

void Tabs::mouseMoveEvent(QMouseEvent *e) {
    int h = -1;
    const auto rects = _tabRects();
    for (int i = 0; i < rects.size(); ++i)
        if (rects[i].contains(e->position().toPoint())) h = i;
    if (h != _hover) {
        _hover = h;
        update();
    }
}

void Tabs::leaveEvent(QEvent *) {
    _hover = -1;
    update();
}

void Tabs::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Left)
        setCurrentIndex(_index - 1);
    else if (e->key() == Qt::Key_Right)
        setCurrentIndex(_index + 1);
    else
        QWidget::keyPressEvent(e);
}

} // namespace uikit
