#include "velmaro/shared/payment_method_badge.h"

namespace velmaro {

PaymentMethodBadge::PaymentMethodBadge(PaymentMethod method, QWidget *parent)
    : uikit::Badge(label(method), Variant::secondary, parent) {
    setIconName(iconName(method));
}

QString PaymentMethodBadge::label(PaymentMethod method) {
    switch (method) {
    case PaymentMethod::cash:
        return QStringLiteral("Contanti");
    case PaymentMethod::card:
        return QStringLiteral("Carta");
    case PaymentMethod::bankTransfer:
        return QStringLiteral("Bonifico");
    }
    return {};
}

QString PaymentMethodBadge::iconName(PaymentMethod method) {
    switch (method) {
    case PaymentMethod::cash:
        return QStringLiteral("banknote");
    case PaymentMethod::card:
        return QStringLiteral("credit-card");
    case PaymentMethod::bankTransfer:
        return QStringLiteral("landmark");
    }
    return {};
}

} // namespace velmaro
