#include "velmaro/sales/payment_status_badge.h"

#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"

namespace velmaro {

PaymentStatusBadge::PaymentStatusBadge(int completed, QWidget *parent)
    : uikit::Badge({}, Variant::secondary, parent) {
    setCompleted(completed);
    connect(&uikit::Theme::instance(), &uikit::Theme::changed, this,
            &PaymentStatusBadge::applyColors);
}

void PaymentStatusBadge::setCompleted(int completed) {
    _completed = completed;
    setText(label(completed));
    applyColors();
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
    const bool dark = uikit::Theme::instance().isDark();
    switch (completed) {
    case 1:
        return dark ? QColor(0x4ade80) : QColor(0x15803d);
    case 2:
        return dark ? QColor(0xfb923c) : QColor(0xc2410c);
    default:
        return uikit::themeColors().destructiveText;
    }
}

void PaymentStatusBadge::applyColors() {
    const QColor c = color(_completed);
    setColors(Colors{uikit::withAlpha(c, 0.1), c, Qt::transparent});
}

} // namespace velmaro
