#pragma once

#include "velmaro_core/util/json.h"

#include <QString>

namespace velmaro::hosted {

// The service's answers are read leniently: a missing or null member gives
// the empty text, a number or object its JSON text (cut short: it may be long).
inline QString textAt(const Json &obj, const char *key) {
    if (!obj.is_object()) return {};
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return json::shortDump(*it);
}

// The member when it is an object, else an empty object: parts of a message
// that are not what they should be read as empty.
inline Json objectAt(const Json &obj, const char *key) {
    if (!obj.is_object()) return Json::object();
    const auto it = obj.find(key);
    return it != obj.end() && it->is_object() ? *it : Json::object();
}

// The member when it is an array, else an empty array.
inline Json arrayAt(const Json &obj, const char *key) {
    if (!obj.is_object()) return Json::array();
    const auto it = obj.find(key);
    return it != obj.end() && it->is_array() ? *it : Json::array();
}

// The value as a signed 64-bit integer, or nullopt when it is no integer or
// beyond 64 bits (the parser reads 5 as unsigned, -5 as signed).
inline std::optional<qint64> integerOf(const Json &v) {
    if (!v.is_number_integer()) return std::nullopt;
    if (v.is_number_unsigned() && v.get<quint64>() > quint64(INT64_MAX)) return std::nullopt;
    return v.get<qint64>();
}

// A member read by integerOf; nullopt when it is missing too.
inline std::optional<qint64> integerAt(const Json &obj, const char *key) {
    if (!obj.is_object()) return std::nullopt;
    const auto it = obj.find(key);
    return it == obj.end() ? std::nullopt : integerOf(*it);
}

} // namespace velmaro::hosted
