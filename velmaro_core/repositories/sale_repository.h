#pragma once

#include "velmaro_core/models/sale.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmaro {

// Sales with their products and instalments, on the local backend.
class SaleRepository {
public:
    struct ListArgs {
        std::optional<QString> q;
        std::optional<int> completed; // 0 pending, 1 paid, 2 partly paid
        std::optional<DateTime> startDate;
        std::optional<DateTime> endDate;
        std::optional<int> userId;
    };
    static QCoro::Task<QList<Sale>> list(ListArgs args = {});
    static QCoro::Task<Sale> insert(Sale sale);
    // PUT to the sale's own path.
    static QCoro::Task<Sale> update(Sale sale);
    static QCoro::Task<void> remove(int id);
};

} // namespace velmaro
