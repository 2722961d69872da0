#pragma once

#include "ui_kit/controls/badge.h"

#include "velmaro_core/models/sale.h"

namespace velmaro {

// "Rate": the sale is paid by instalments.
class InstallmentsBadge : public uikit::Badge {
    Q_OBJECT
public:
    explicit InstallmentsBadge(QWidget *parent = nullptr);

    // Instalments are in use when they are enabled and there is at least one;
    // the badge, the payment card and the instalments card all ask this.
    static bool usesInstallments(const Sale &sale);
};

} // namespace velmaro
