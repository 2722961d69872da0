#pragma once

#include "velmaro_core/util/date_time.h"
#include "velmaro_core/util/enum_names.h"
#include "velmaro_core/util/errors.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace velmaro {

// Key order is part of what the records write, so every JSON value is ordered.
using Json = nlohmann::ordered_json;

namespace json {

// How the records read their JSON forms:
//  - required<T>(obj, key): the key must be present, not null and of type T;
//  - optional<T>(obj, key): missing or null gives nullopt, another type fails;
//  - unknown keys are ignored by the callers.
// Every failure is a JsonError naming the key. Enums travel by value name and
// fail with the texts "A value must be provided. Supported values: ..." and
// "`x` is not one of the supported values: ...".
//
// T is one of: int, qint64, double (an integer number is accepted too), bool,
// QString, DateTime (ISO-8601 text), Json (any value), an enum declared with
// VELMARO_ENUM, or std::vector of one of these.

const char *typeName(const Json &value);

[[noreturn]] void failMissing(std::string_view key);
[[noreturn]] void failType(std::string_view key, const char *expected, const Json &found);
[[noreturn]] void failEnumMissing(const QString &names);
[[noreturn]] void failEnumUnknown(const Json &found, const QString &names);
[[noreturn]] void failRange(std::string_view key, const Json &found);

// Integer numbers of either JSON kind (signed or unsigned) that fit T.
template <typename T> T integerIn(const Json &v, std::string_view key) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<quint64>();
        if (u > quint64(std::numeric_limits<T>::max())) failRange(key, v);
        return T(u);
    }
    const auto i = v.get<qint64>();
    if (i < qint64(std::numeric_limits<T>::min()) || i > qint64(std::numeric_limits<T>::max()))
        failRange(key, v);
    return T(i);
}

// Reads a value that is present and not null.
template <typename T> T as(const Json &v, std::string_view key);

template <typename T> struct IsVector : std::false_type {};
template <typename T> struct IsVector<std::vector<T>> : std::true_type { using Item = T; };

template <typename T> T as(const Json &v, std::string_view key) {
    if constexpr (std::is_same_v<T, Json>) {
        return v;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_boolean()) failType(key, "bool", v);
        return v.get<bool>();
    } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, qint64>) {
        if (!v.is_number_integer()) failType(key, "int", v);
        return integerIn<T>(v, key);
    } else if constexpr (std::is_same_v<T, double>) {
        if (!v.is_number()) failType(key, "double", v);
        return v.get<double>();
    } else if constexpr (std::is_same_v<T, QString>) {
        if (!v.is_string()) failType(key, "String", v);
        return QString::fromStdString(v.get_ref<const std::string &>());
    } else if constexpr (std::is_same_v<T, DateTime>) {
        if (!v.is_string()) failType(key, "String", v);
        return DateTime::parse(std::string_view(v.get_ref<const std::string &>()));
    } else if constexpr (std::is_enum_v<T>) {
        if (!v.is_string()) failEnumUnknown(v, enumNameList<T>());
        if (auto e = enumFromName<T>(std::string_view(v.get_ref<const std::string &>()))) return *e;
        failEnumUnknown(v, enumNameList<T>());
    } else if constexpr (IsVector<T>::value) {
        if (!v.is_array()) failType(key, "List", v);
        T out;
        out.reserve(v.size());
        for (const auto &item : v) {
            if constexpr (std::is_enum_v<typename IsVector<T>::Item>) {
                if (item.is_null()) failEnumMissing(enumNameList<typename IsVector<T>::Item>());
            } else if (item.is_null()) {
                failType(key, "list item", item);
            }
            out.push_back(as<typename IsVector<T>::Item>(item, key));
        }
        return out;
    } else {
        static_assert(sizeof(T) == 0, "unsupported JSON field type");
    }
}

template <typename T> T required(const Json &obj, std::string_view key) {
    if (!obj.is_object()) failType(key, "Map", obj);
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) {
        if constexpr (std::is_enum_v<T>) failEnumMissing(enumNameList<T>());
        failMissing(key);
    }
    return as<T>(*it, key);
}

template <typename T> std::optional<T> optional(const Json &obj, std::string_view key) {
    if (!obj.is_object()) failType(key, "Map", obj);
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return std::nullopt;
    return as<T>(*it, key);
}

// Writing: absent values are null, texts UTF-8, dates ISO-8601, enums by name.
inline Json value(const QString &s) { return s.toStdString(); }
inline Json value(const DateTime &d) { return d.toIso8601Utf8(); }
inline Json value(bool b) { return b; }
inline Json value(int i) { return i; }
inline Json value(qint64 i) { return i; }
inline Json value(double d) { return d; }
inline Json value(const Json &j) { return j; }
template <typename E, std::enable_if_t<std::is_enum_v<E>, int> = 0> Json value(E e) {
    return enumName(e).toStdString();
}
template <typename T> Json value(const std::vector<T> &list) {
    Json arr = Json::array();
    for (const auto &item : list)
        arr.push_back(value(item));
    return arr;
}
template <typename T> Json value(const std::optional<T> &v) {
    if (!v) return nullptr;
    return value(*v);
}

// Deepest nesting of arrays and objects that outside JSON may have. The
// library's writer, copies and comparisons recurse, so deeper text would
// overflow the stack later; no record comes close.
inline constexpr int maxDepth = 256;

// Parses JSON text. Every failure is a JsonError: bad syntax, a number beyond
// a double (1e400), nesting deeper than maxDepth.
Json parse(std::string_view text);
Json parse(const QByteArray &text);

// The text form of a record: its map as "{key: value, ...}", texts unquoted,
// null as "null", lists in square brackets. Not JSON.
QString textForm(const Json &value);

// The text form cut after `limit` characters (with "…"), for error messages
// that quote what a peer sent: a long answer must not become a long message.
QString shortTextForm(const Json &value, qsizetype limit = 200);
// The same for JSON text.
QString shortDump(const Json &value, qsizetype limit = 200);

// Shortest text of a double that reads back the same, with ".0" on whole
// numbers (5.0, 0.1, 1e+21).
QString doubleText(double d);

} // namespace json
} // namespace velmaro
