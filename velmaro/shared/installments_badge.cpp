#include "velmaro/shared/installments_badge.h"

namespace velmaro {

InstallmentsBadge::InstallmentsBadge(QWidget *parent)
    : uikit::Badge(QStringLiteral("Rate"), Variant::secondary, parent) {
    setIconName(QStringLiteral("layers"));
}

bool InstallmentsBadge::usesInstallments(const Sale &sale) {
    return sale.installmentsEnabled == 1 && !sale.installments.isEmpty();
}

} // namespace velmaro
