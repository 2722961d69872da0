#pragma once

#include "velmaro_core/util/json.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace velmaro {

// An item of the product catalogue, also a line of a sale. Compares by value.
struct Product {
    std::optional<int> id;
    QString name;
    std::optional<QString> description;
    double price = 0; // euro

    static Product fromJson(const Json &json);
    static Product fromJson(const json::View &json);
    Json toJson() const;
    QString toString() const;

    bool operator==(const Product &) const = default;
    size_t hash() const;
};

} // namespace velmaro

template <> struct std::hash<velmaro::Product> {
    size_t operator()(const velmaro::Product &p) const { return p.hash(); }
};
