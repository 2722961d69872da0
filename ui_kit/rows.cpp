#include "ui_kit/rows.h"

#include "ui_kit/icons.h"
#include "ui_kit/theme.h"
#include "ui_kit/typography.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace uikit {

NavigationRow::NavigationRow(const QString &label, const QString &iconName, QWidget *parent)
    : QAbstractButton(parent), _iconName(iconName) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setFont(uikit::font(TextStyle::body, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void NavigationRow::setSelected(bool on) {
    _selected = on;
    setCursor(on ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

QSize NavigationRow::sizeHint() const {
    return {fontMetrics().horizontalAdvance(text()) + 12 + 20 + 10 + 12, 40};
}

void NavigationRow::mousePressEvent(QMouseEvent *e) {
    if (_selected) return;
    QAbstractButton::mousePressEvent(e);
}

void NavigationRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette &pal = themeColors();
    const bool dark = Theme::instance().isDark();
    QColor bg = Qt::transparent, fg = pal.foreground;
    if (_selected) {
        // Light: the primary colour, softly; dark: a white veil, plain text.
        bg = dark ? withAlpha(Qt::white, 0.10) : withAlpha(pal.primary, 0.10);
        fg = dark ? pal.foreground : pal.primary;
    } else if (underMouse()) {
        bg = withAlpha(pal.primary, 0.05);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(rect()), radius(), radius());
    int x = 12;
    if (!_iconName.isEmpty()) {
        p.drawPixmap(x, (height() - 20) / 2, iconPixmap(_iconName, fg, 20, devicePixelRatioF()));
        x += 20 + 10;
    }
    p.setPen(fg);
    p.setFont(font());
    p.drawText(QRect(x, 0, width() - x - 8, height()), Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, width() - x - 8));
}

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
    setAttribute(Qt::WA_Hover);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void ListRow::addLeading(QWidget *w) { _lead->addWidget(w, 0, Qt::AlignVCenter); }
void ListRow::addTrailing(QWidget *w) { _trail->addWidget(w, 0, Qt::AlignVCenter); }
void ListRow::setTitle(const QString &title) { _title->setText(title); }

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
    if (_clickable && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

namespace {
constexpr int kDot = 28;
}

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
}

void Stepper::setCurrent(int index) {
    _current = index;
    update();
}

QSize Stepper::sizeHint() const {
    int w = 0;
    for (const QString &s : _steps) w += kDot + 8 + fontMetrics().horizontalAdvance(s) + 48;
    return {w, kDot + 4};
}

QList<QRect> Stepper::stepRects() const {
    // Each step: dot and label; the lines share the remaining width.
    QList<QRect> out;
    int natural = 0;
    for (const QString &s : _steps) natural += kDot + 8 + fontMetrics().horizontalAdvance(s);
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
    const auto rects = stepRects();
    for (int i = 0; i < rects.size(); ++i) {
        const QRect r = rects[i];
        const QRectF dot(r.left() + 0.5, r.top() + 0.5, kDot - 1, kDot - 1);
        const bool done = i < _current, now = i == _current;
        if (i + 1 < rects.size()) {
            p.setPen(QPen(done ? pal.primary : pal.border, 1.5));
            p.drawLine(QPointF(r.right() + 12, r.center().y() + 0.5), QPointF(rects[i + 1].left() - 12, r.center().y() + 0.5));
        }
        p.setPen(done || now ? Qt::NoPen : QPen(pal.input, 1));
        p.setBrush(done || now ? pal.primary : pal.background);
        p.drawEllipse(dot);
        if (done) {
            p.drawPixmap(QPointF(dot.center().x() - 7, dot.center().y() - 7),
                         iconPixmap(QStringLiteral("check"), pal.primaryForeground, 14, devicePixelRatioF()));
        } else {
            p.setPen(now ? pal.primaryForeground : pal.mutedForeground);
            p.drawText(dot, Qt::AlignCenter, QString::number(i + 1));
        }
        p.setPen(now || done ? pal.foreground : pal.mutedForeground);
        p.drawText(QRect(r.left() + kDot + 8, r.top(), r.width() - kDot - 8, r.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, _steps[i]);
    }
}

void Stepper::mouseReleaseEvent(QMouseEvent *e) {
    const auto rects = stepRects();
    for (int i = 0; i < rects.size(); ++i)
        if (i < _current && rects[i].contains(e->position().toPoint())) emit stepClicked(i);
}

} // namespace uikit
