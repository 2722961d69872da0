#pragma once

#include "velmaro_core/util/json.h"

#include <QList>

#include <cstddef>
#include <functional>
#include <optional>

namespace velmaro {

// One instalment of a sale. Compares by value.
struct SaleInstallment {
    std::optional<int> id;
    double total = 0;    // euro
    DateTime expiration; // when it falls due
    std::optional<QString> note;
    int completed = 0; // 1 paid

    static SaleInstallment fromJson(const Json &json);
    static SaleInstallment fromJson(const json::View &json);
    Json toJson() const;
    QString toString() const;

    // Splits total into count instalments in whole cents: equal parts rounded
    // down, the last one taking the rest, so they add up to the total exactly.
    // Instalment i falls due i + 1 months after start, at local midnight; a day
    // past the end of its month runs into the next (31 January -> 2 or 3 March).
    // Empty when count is below 1.
    static QList<SaleInstallment> generateSplit(int count, const DateTime &start, double total);

    // Payment state of a sale paid by these instalments: 0 none paid (or no
    // instalments), 1 all paid, 2 some paid.
    static int computeStatus(const QList<SaleInstallment> &installments);

    bool operator==(const SaleInstallment &) const = default;
    size_t hash() const;
};

} // namespace velmaro

template <> struct std::hash<velmaro::SaleInstallment> {
    size_t operator()(const velmaro::SaleInstallment &s) const { return s.hash(); }
};
