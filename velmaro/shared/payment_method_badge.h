#pragma once

#include "ui_kit/controls/badge.h"
#include "velmaro_core/enums/payment_method.h"

namespace velmaro {

// How a sale is paid: a secondary badge with the method's icon and label.
class PaymentMethodBadge : public uikit::Badge {
    Q_OBJECT
public:
    explicit PaymentMethodBadge(PaymentMethod method, QWidget *parent = nullptr);

    // "Contanti", "Carta", "Bonifico".
    static QString label(PaymentMethod method);
    static QString iconName(PaymentMethod method);
};

} // namespace velmaro
