#pragma once

#include "velmaro_core/util/json.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace velmaro {

// A price plan of a course. Compares by value.
struct Plan {
    std::optional<int> id;
    QString name;
    QString description;
    double price = 0; // euro
    int validityDays = 0;
    int courseId = 0;

    static Plan fromJson(const Json &json);
    static Plan fromJson(const json::View &json);
    Json toJson() const;
    QString toString() const;

    bool operator==(const Plan &) const = default;
    size_t hash() const;
};

} // namespace velmaro

template <> struct std::hash<velmaro::Plan> {
    size_t operator()(const velmaro::Plan &p) const { return p.hash(); }
};
