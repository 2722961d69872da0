#pragma once

#include "velmaro_core/enums/payment_method.h"
#include "velmaro_core/models/product.h"
#include "velmaro_core/models/sale_installment.h"
#include "velmaro_core/util/json.h"

#include <QList>

#include <cstddef>
#include <functional>
#include <optional>

namespace velmaro {

// A sale of products (a sold plan is one of the lines) with its instalments.
//
// Two sales are equal when their scalar fields other than completed and note
// are equal and they hold the very same products and instalments lists. The
// lists are implicitly shared: a copy of a sale holds the same lists until
// either side changes one, and a sale given a freshly built list is another
// sale (two empty lists count as the same). Contents are not compared.
struct Sale {
    std::optional<int> id;
    DateTime date;
    int userId = 0;
    QList<Product> products; // one entry per unit sold
    std::optional<int> planId;
    double total = 0; // euro
    PaymentMethod paymentMethod = PaymentMethod::cash;
    int completed = 0; // 0 pending, 1 paid, 2 partly paid
    std::optional<QString> note;
    QList<SaleInstallment> installments;
    int installmentsEnabled = 0;

    static Sale fromJson(const Json &json);
    static Sale fromJson(const json::View &json);
    Json toJson() const;
    QString toString() const;

    bool operator==(const Sale &other) const;
    size_t hash() const;
};

} // namespace velmaro

template <> struct std::hash<velmaro::Sale> {
    size_t operator()(const velmaro::Sale &s) const { return s.hash(); }
};
