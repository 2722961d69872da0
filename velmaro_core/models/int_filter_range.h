#pragma once

#include "velmaro_core/util/json.h"

#include <optional>

namespace velmaro {

// A range of whole numbers with optional bounds (years of age in the members
// filter). Its text form is "lower-upper", an absent bound written null.
struct IntFilterRange {
    std::optional<int> lower;
    std::optional<int> upper;

    bool isEmpty() const { return !lower && !upper; }

    // Reads "yearsRange" of a filter: none when the key is missing or null or
    // reads "null"; a bound that is no number is absent. Throws JsonError for
    // a text without "-".
    static std::optional<IntFilterRange> fromQueryParameters(const Json &json);
    QString toQueryParameters() const;

    bool operator==(const IntFilterRange &) const = default;
};

} // namespace velmaro
