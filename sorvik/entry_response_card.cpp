#include "sorvik/entry_response_card.h"

#include "sorvik/screen_scale.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/theme/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace sorvik {

EntryResponseCard::EntryResponseCard(const QString &label, const QString &value,
                                     std::optional<QColor> textColor,
                                     std::optional<QColor> backgroundColor, qreal scale,
                                     QWidget *parent)
    : QFrame(parent) {
    _value = new uikit::Text(value, uikit::TextStyle::large);
    _value->setPixelSize(scaledFont(uikit::TextStyle::large, scale).pixelSize());
    _value->setWordWrap(true);
    _label = new uikit::Text(label, uikit::TextStyle::small, uikit::Role::mutedForeground);
    _label->setPixelSize(scaledFont(uikit::TextStyle::small, scale).pixelSize());
    _label->setWordWrap(true);
    _applyLook(textColor, backgroundColor);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(scaled(16, scale), scaled(14, scale), scaled(16, scale),
                            scaled(14, scale));
    col->setSpacing(scaled(4, scale));
    col->addWidget(_value);
    col->addWidget(_label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(&uikit::Theme::instance(), &uikit::Theme::changed, this, qOverload<>(&QWidget::update));
}

void EntryResponseCard::_applyLook(std::optional<QColor> textColor,
                                   std::optional<QColor> backgroundColor) {
    _textColor = textColor;
    _backgroundColor = backgroundColor;
    if (textColor) {
        _value->setColor(*textColor);
        _label->setColor(*textColor);
    } else {
        _value->setRole(uikit::Role::foreground);
        // Muted grey fades on a tinted card.
        _label->setRole(backgroundColor ? uikit::Role::foreground : uikit::Role::mutedForeground);
    }
}

void EntryResponseCard::setValue(const QString &value, std::optional<QColor> textColor,
                                 std::optional<QColor> backgroundColor) {
    _value->setText(value);
    if (textColor != _textColor || backgroundColor != _backgroundColor) {
        _applyLook(textColor, backgroundColor);
        update();
    }
}

QString EntryResponseCard::label() const { return _label->text(); }

QString EntryResponseCard::value() const { return _value->text(); }

void EntryResponseCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto &pal = uikit::themeColors();
    p.setPen(Qt::NoPen);
    const QRectF box(rect());
    const qreal r = uikit::radius();
    if (_backgroundColor) {
        p.setBrush(*_backgroundColor);
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
        return;
    }
    // The 1-pixel border as the card's outline filled and its inside filled
    // over it: two fills cost a fifth of a stroke.
    p.setBrush(pal.border);
    p.drawRoundedRect(box, r, r);
    p.setBrush(pal.card);
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), r - 1, r - 1);
}

} // namespace sorvik
