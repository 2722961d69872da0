#include "velmaro/sales/sale_filter.h"

namespace velmaro {

QString saleFilterLabel(SaleFilter filter) {
    switch (filter) {
    case SaleFilter::all:
        return QStringLiteral("Tutte");
    case SaleFilter::completed:
        return QStringLiteral("Saldate");
    case SaleFilter::incomplete:
        return QStringLiteral("In sospeso");
    case SaleFilter::partial:
        return QStringLiteral("Saldate in parte");
    }
    return {};
}

std::optional<int> saleFilterCompleted(SaleFilter filter) {
    switch (filter) {
    case SaleFilter::all:
        return std::nullopt;
    case SaleFilter::completed:
        return 1;
    case SaleFilter::incomplete:
        return 0;
    case SaleFilter::partial:
        return 2;
    }
    return std::nullopt;
}

QString toString(SaleFilter filter) { return QStringLiteral("SaleFilter.") + enumName(filter); }

} // namespace velmaro
