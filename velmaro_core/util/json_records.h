#pragma once

#include "velmaro_core/util/json.h"

#include <QList>

#include <string_view>
#include <vector>

// JSON helpers for the fields of records: money amounts and lists of records.
namespace velmaro::json {

// The largest money amount read: beyond it the cents are no longer exact in a
// double, and the amount could not be computed or written in whole cents.
inline constexpr double maxAmount = 90'000'000'000'000.0;

// A money amount: a JSON number, or a text holding a decimal number (the local
// backend sends some prices as text), at most maxAmount either side of zero.
// Anything else fails naming the key.
double requiredDecimal(const Json &obj, std::string_view key);

// A list of records read with T::fromJson; missing or null is an empty list.
template <typename T, typename List = std::vector<T>>
List recordList(const Json &obj, std::string_view key) {
    const auto raw = optional<Json>(obj, key);
    List out;
    if (!raw) return out;
    if (!raw->is_array()) failType(key, "List", *raw);
    out.reserve(qsizetype(raw->size()));
    for (const auto &item : *raw) {
        if (!item.is_object()) failType(key, "Map", item);
        out.push_back(T::fromJson(item));
    }
    return out;
}

// The JSON array of a list of records, each by its own toJson.
template <typename List> Json recordListValue(const List &list) {
    Json arr = Json::array();
    for (const auto &item : list)
        arr.push_back(item.toJson());
    return arr;
}

} // namespace velmaro::json
