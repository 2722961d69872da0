#include "velmaro/shared/payment_status_badge.h"

#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"

namespace velmaro {

PaymentStatusBadge::PaymentStatusBadge(int completed, QWidget *parent)
    : uikit::Badge({}, Variant::secondary, parent) {
    setCompleted(completed);
    connect(&uikit::Theme::instance(), &uikit::Theme::changed, this,
            &PaymentStatusBadge::_applyColors);
}

void PaymentStatusBadge::setCompleted(int completed) {
    _completed = completed;
    setText(label(completed));
    _applyColors();
}

QString PaymentStatusBadge::label(int completed) {
    switch (completed) {
    case 1:
        return QStringLiteral("Saldata");
    case 2:
        return QStringLiteral("Saldata in parte");
    default:
        return QStringLiteral("In sospeso");
    }
}

QColor PaymentStatusBadge::color(int completed) {
    // Shades dark enough (light theme) or light enough (dark theme) for a
    // small label on its own 10 % fill.
    const bool dark = uikit::Theme::instance().isDark();
    switch (completed) {
    case 1:
        return dark ? QColor(0x4ade80) : QColor(0x166534);
    case 2:
        return dark ? QColor(0xfb923c) : QColor(0x9a3412);
    default:
        return dark ? uikit::themeColors().destructiveText : QColor(0xb91c1c);
    }
}

void PaymentStatusBadge::_applyColors() {
    const QColor c = color(_completed);
    setColors(Colors{uikit::withAlpha(c, 0.1), c, Qt::transparent});
}

} // namespace velmaro
