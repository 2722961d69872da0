#include "velmaro/frame/sync_button.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/feedback/looping_animation.h"
#include "ui_kit/theme/animations.h"
#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/paint.h"
#include "ui_kit/theme/theme.h"
#include "ui_kit/theme/typography.h"
#include "velmaro/frame/sync_error_tooltip.h"
#include "velmaro_core/util/errors.h"
#include "velmaro_core/util/user_text.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <limits>

namespace velmaro {

namespace {
constexpr int kHeight = 45, kRadius = 8, kIcon = 16, kSpinner = 14, kGap = 6, kPad = 14;
constexpr std::chrono::milliseconds kSuccessLabelTime{600};

// Material grey 300 and 500.
const QColor grey300 = QColor(0xE0, 0xE0, 0xE0);
const QColor grey500 = QColor(0x9E, 0x9E, 0x9E);
// A shade darker than the kit's green (0x16A34A), under which white reads at
// only 3.3:1.
const QColor successGreen = QColor::fromRgba(0xFF12883E);
const QColor errorRed = QColor::fromRgba(0xFFDC2626);

QFont labelFont() {
    QFont f = uikit::font(uikit::TextStyle::body, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    return f;
}
} // namespace

SyncButton::SyncButton(QString label, QList<SyncStep> steps, QString successLabel,
                       std::chrono::milliseconds resetDelay, bool enabled, QWidget *parent)
    : QWidget(parent), _label(std::move(label)), _steps(std::move(steps)),
      _successLabel(std::move(successLabel)), _resetDelay(resetDelay), _enabled(enabled) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(labelFont());

    _colors = new QVariantAnimation(this);
    _colors->setStartValue(0.0);
    _colors->setEndValue(1.0);
    _colors->setEasingCurve(QEasingCurve::InOutCubic);
    connect(_colors, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    _fade = new QVariantAnimation(this);
    _fade->setStartValue(0.0);
    _fade->setEndValue(1.0);
    connect(_fade, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    _spin = uikit::loop(this, 900);
    connect(&uikit::Theme::instance(), &uikit::Theme::changed, this, [this] {
        setFont(labelFont());
        _background = _look().background;
        _foreground = _look().foreground;
        update();
    });

    const Look start = _look();
    _background = start.background;
    _foreground = start.foreground;
    _restyle();
}

SyncButton::~SyncButton() {
    if (_tooltip) delete _tooltip.data();
}

void SyncButton::setSteps(QList<SyncStep> steps) { _steps = std::move(steps); }

void SyncButton::setSyncEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    _restyle();
}

QString SyncButton::displayedLabel() const {
    return _state == SyncButtonState::idle ? _label : _currentLabel;
}

QSize SyncButton::sizeHint() const {
    const QFontMetrics fm(font());
    return {kPad * 2 + kIcon + kGap + fm.horizontalAdvance(displayedLabel()), kHeight};
}

QSize SyncButton::minimumSizeHint() const { return {kPad * 2 + kIcon, kHeight}; }

SyncButton::Look SyncButton::_look() const {
    const uikit::Button::Colors primary = uikit::Button::colors(uikit::Button::Variant::primary);
    const uikit::Button::Colors secondary =
        uikit::Button::colors(uikit::Button::Variant::secondary);
    switch (_state) {
    case SyncButtonState::idle:
        if (!_enabled) return {QStringLiteral("cloud-upload"), grey300, grey500, grey500};
        return {QStringLiteral("cloud-upload"), primary.background, primary.foreground,
                primary.foreground};
    case SyncButtonState::loading:
        return {QString(), secondary.background, secondary.foreground, secondary.foreground};
    case SyncButtonState::success:
        return {QStringLiteral("circle-check"), successGreen, Qt::white, Qt::white};
    case SyncButtonState::error:
        return {QStringLiteral("circle-alert"), errorRed, Qt::white, Qt::white};
    }
    return {};
}

void SyncButton::_setState(SyncButtonState state, const QString &label) {
    const QString before = displayedLabel();
    const Look beforeLook = _look();
    _state = state;
    _currentLabel = label;
    if (displayedLabel() != before || beforeLook.icon != _look().icon) {
        _fadingLabel = before;
        _fadingLook = beforeLook;
        _fade->stop();
        _fade->setDuration(uikit::animationMs(200));
        if (_fade->duration() > 0) _fade->start();
    }
    _restyle();
    uikit::runWhileShown(_spin, _state == SyncButtonState::loading && isVisible());
    if (_state != SyncButtonState::error)
        _hideTooltip();
    else if (_hovered)
        _showTooltip();
    uikit::paintedTextsChanged(this);
    updateGeometry();
    emit changed();
}

void SyncButton::_restyle() {
    // From the colours on screen now to the state's own.
    const qreal t =
        _colors->state() == QAbstractAnimation::Running ? _colors->currentValue().toReal() : 1.0;
    const Look target = _look();
    _background = uikit::mix(target.background, _background, t);
    _foreground = uikit::mix(target.foreground, _foreground, t);
    _colors->stop();
    _colors->setDuration(uikit::animationMs(250));
    if (_colors->duration() > 0) {
        _colors->start();
    } else {
        _background = target.background;
        _foreground = target.foreground;
    }
    setCursor(_enabled && _state != SyncButtonState::loading ? Qt::PointingHandCursor
                                                             : Qt::ArrowCursor);
    update();
}

QCoro::Task<void> SyncButton::_handlePress() {
    if (!_enabled || _state == SyncButtonState::loading) co_return;
    QPointer<SyncButton> self(this);
    const int run = ++_run;
    if (_state == SyncButtonState::error) {
        _errorMessage.reset();
        _setState(SyncButtonState::idle, QString());
    }
    // The run keeps its steps even when the menu hands the button new ones.
    const QList<SyncStep> steps = _steps;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const SyncStep &step = steps[i];
        _setState(SyncButtonState::loading, step.label);
        std::exception_ptr failure;
        try {
            if (!step.action) throw Exception(QStringLiteral("passo senza azione"));
            co_await step.action();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        if (failure) {
            _errorMessage = userText(failure);
            _setState(SyncButtonState::error, step.errorLabel);
            co_return;
        }
        if (step.successLabel && i + 1 < steps.size()) {
            _setState(SyncButtonState::loading, *step.successLabel);
            co_await QCoro::sleepFor(kSuccessLabelTime);
            if (!self) co_return;
        }
    }
    _setState(SyncButtonState::success, _successLabel);
    // Back to rest later, only if no other run began in the meantime.
    const auto delay = int(std::min<qint64>(_resetDelay.count(), std::numeric_limits<int>::max()));
    QTimer::singleShot(delay, this, [this, run] {
        if (_run == run && _state == SyncButtonState::success)
            _setState(SyncButtonState::idle, QString());
    });
}

void SyncButton::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton) {
        _pressed = true;
        update();
    }
    e->accept();
}

void SyncButton::mouseReleaseEvent(QMouseEvent *e) {
    const bool click = _pressed && e->button() == Qt::LeftButton && rect().contains(e->pos());
    _pressed = false;
    update();
    if (click) _handlePress();
}

void SyncButton::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        _handlePress();
        return;
    }
    QWidget::keyPressEvent(e);
}

void SyncButton::enterEvent(QEnterEvent *e) {
    _hovered = true;
    if (_state == SyncButtonState::error) _showTooltip();
    update();
    QWidget::enterEvent(e);
}

void SyncButton::leaveEvent(QEvent *e) {
    _hovered = false;
    _hideTooltip();
    update();
    QWidget::leaveEvent(e);
}

void SyncButton::focusInEvent(QFocusEvent *e) {
    _keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(e);
}

void SyncButton::focusOutEvent(QFocusEvent *e) {
    _keyboardFocus = false;
    update();
    QWidget::focusOutEvent(e);
}

void SyncButton::showEvent(QShowEvent *e) {
    if (_state == SyncButtonState::loading) uikit::runWhileShown(_spin, true);
    QWidget::showEvent(e);
}

void SyncButton::hideEvent(QHideEvent *e) {
    _hovered = false;
    _hideTooltip();
    _spin->stop();
    QWidget::hideEvent(e);
}

void SyncButton::_showTooltip() {
    if (!_errorMessage || !window() || window() == this) return;
    if (!_tooltip || _tooltip->text() != *_errorMessage) {
        _hideTooltip();
        _tooltip = new SyncErrorTooltip(*_errorMessage, window());
    }
    _tooltip->placeAbove(this);
    _tooltip->show();
}

void SyncButton::_hideTooltip() {
    if (_tooltip) _tooltip->deleteLater();
    _tooltip = nullptr;
}

SyncButton::Content SyncButton::_content(const QString &label, const Look &look,
                                         qreal opacity) const {
    const QFontMetrics fm(font());
    const int room = width() - 2 * kPad - kIcon - kGap;
    const QString text = fm.elidedText(label, Qt::ElideRight, std::max(0, room));
    const int contentWidth = kIcon + kGap + fm.horizontalAdvance(text);
    const int x = std::max(kPad, (width() - contentWidth) / 2);
    const int textX = x + kIcon + kGap;
    const QColor ink = look.foreground;
    return {look,
            opacity,
            QPoint(x, (height() - kIcon) / 2),
            {text, uikit::lineIn(QRect(textX, 0, width() - textX, height()), font()), font(),
             uikit::withAlpha(ink, ink.alphaF() * opacity), Qt::AlignLeft | Qt::AlignVCenter,
             text != label}};
}

QList<SyncButton::Content> SyncButton::_contents() const {
    const qreal t =
        _colors->state() == QAbstractAnimation::Running ? _colors->currentValue().toReal() : 1.0;
    const qreal fade =
        _fade->state() == QAbstractAnimation::Running ? _fade->currentValue().toReal() : 1.0;
    QList<Content> out;
    if (fade < 1.0) out << _content(_fadingLabel, _fadingLook, 1.0 - fade);
    Look now = _look();
    now.foreground = uikit::mix(now.foreground, _foreground, t);
    out << _content(displayedLabel(), now, fade);
    return out;
}

QList<uikit::PaintedText> SyncButton::paintedTexts() const {
    QList<uikit::PaintedText> out;
    for (const Content &c : _contents())
        if (c.opacity > 0) out << c.label;
    return out;
}

void SyncButton::_paintContent(QPainter &p, const Content &c) const {
    if (c.opacity <= 0) return;
    const Look &l = c.look;
    p.save();
    p.setOpacity(c.opacity);
    const int x = c.icon.x(), y = c.icon.y();
    if (l.icon.isEmpty()) {
        // A 14 by 14 turning arc, stroke 2, in the slot of a 16 icon.
        const qreal inset = (kIcon - kSpinner) / 2.0 + 1.0;
        const QRectF arc(x + inset, y + inset, kSpinner - 2.0, kSpinner - 2.0);
        p.setPen(QPen(uikit::withAlpha(l.iconColor, 0.25), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(arc);
        p.setPen(QPen(l.iconColor, 2, Qt::SolidLine, Qt::RoundCap));
        const int start = int(-uikit::phase(_spin, 0.15) * 360 * 16);
        p.drawArc(arc, start, 100 * 16);
    } else {
        p.drawPixmap(x, y, uikit::iconPixmap(l.icon, l.iconColor, kIcon, devicePixelRatioF()));
    }
    p.restore();
    // The label's ink carries the opacity.
    uikit::drawPainted(p, c.label);
}

void SyncButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Look target = _look();
    const qreal t =
        _colors->state() == QAbstractAnimation::Running ? _colors->currentValue().toReal() : 1.0;
    QColor background = uikit::mix(target.background, _background, t);
    const bool pressable = _enabled && _state != SyncButtonState::loading;
    if (pressable && _state == SyncButtonState::idle && (_hovered || _pressed))
        background = uikit::Button::colors(uikit::Button::Variant::primary).hover;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    if (background.alpha() < 255) {
        // A translucent hover colour is laid over the page, not over nothing.
        p.setBrush(uikit::themeColors().background);
        p.drawRoundedRect(box, kRadius, kRadius);
    }
    p.setBrush(background);
    p.drawRoundedRect(box, kRadius, kRadius);
    if (_keyboardFocus && hasFocus()) uikit::paintFocusRing(p, box, kRadius);

    for (const Content &c : _contents())
        _paintContent(p, c);
}

} // namespace velmaro
