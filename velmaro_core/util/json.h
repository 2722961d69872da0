#pragma once

#include "velmaro_core/util/date_time.h"
#include "velmaro_core/util/enum_names.h"
#include "velmaro_core/util/errors.h"
#include "velmaro_core/util/json_view.h"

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
// QString, DateTime (ISO-8601 text), the value's own type (any value), an enum
// declared with VELMARO_ENUM, or std::vector of one of these. The value is a
// Json or a View of the fast reader (json_reader.h), read alike.

const char *typeName(const Json &value);
const char *typeName(const View &value);

// The same questions to a Json value and to a View, so that one reader of a
// record serves both.
inline Kind kindOf(const Json &v) {
    switch (v.type()) {
    case Json::value_t::boolean:
        return Kind::boolean;
    case Json::value_t::number_integer:
        return Kind::integer;
    case Json::value_t::number_unsigned:
        return Kind::unsignedInteger;
    case Json::value_t::number_float:
        return Kind::floating;
    case Json::value_t::string:
        return Kind::string;
    case Json::value_t::array:
        return Kind::array;
    case Json::value_t::object:
        return Kind::object;
    default:
        return Kind::null;
    }
}
inline Kind kindOf(const View &v) { return v.kind(); }
inline bool boolOf(const Json &v) { return v.get<bool>(); }
inline bool boolOf(const View &v) { return v.boolean(); }
inline qint64 signedOf(const Json &v) { return v.get<qint64>(); }
inline qint64 signedOf(const View &v) { return v.integer(); }
inline quint64 unsignedOf(const Json &v) { return v.get<quint64>(); }
inline quint64 unsignedOf(const View &v) { return v.unsignedInteger(); }
// Any number as a double.
inline double doubleOf(const Json &v) { return v.get<double>(); }
inline double doubleOf(const View &v) {
    switch (v.kind()) {
    case Kind::integer:
        return double(v.integer());
    case Kind::unsignedInteger:
        return double(v.unsignedInteger());
    default:
        return v.floating();
    }
}
inline const std::string &textOf(const Json &v) { return v.get_ref<const std::string &>(); }
inline std::string_view textOf(const View &v) { return v.text(); }
// A text as a QString.
inline QString qstringOf(const Json &v) { return QString::fromStdString(textOf(v)); }
QString qstringOf(const View &v);
inline std::size_t sizeOf(const Json &v) { return v.size(); }
inline std::size_t sizeOf(const View &v) { return v.size(); }
// The member's value, nullptr when absent; the object must be one.
inline const Json *memberOf(const Json &obj, std::string_view key) {
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}
inline std::optional<View> memberOf(const View &obj, std::string_view key) {
    View found = obj;
    if (!obj.find(key, found)) return std::nullopt;
    return found;
}
inline bool isNumber(Kind k) {
    return k == Kind::integer || k == Kind::unsignedInteger || k == Kind::floating;
}
inline bool isInteger(Kind k) { return k == Kind::integer || k == Kind::unsignedInteger; }

// A Json value of what a View holds, for messages that quote it.
Json toJson(const View &value);

[[noreturn]] void failMissing(std::string_view key);
[[noreturn]] void failType(std::string_view key, const char *expected, const Json &found);
[[noreturn]] void failType(std::string_view key, const char *expected, const View &found);
[[noreturn]] void failEnumMissing(const QString &names);
[[noreturn]] void failEnumUnknown(const Json &found, const QString &names);
[[noreturn]] void failEnumUnknown(const View &found, const QString &names);
[[noreturn]] void failRange(std::string_view key, const Json &found);
[[noreturn]] void failRange(std::string_view key, const View &found);

// Integer numbers of either JSON kind (signed or unsigned) that fit T.
template <typename T, typename J> T integerIn(const J &v, std::string_view key) {
    if (kindOf(v) == Kind::unsignedInteger) {
        const quint64 u = unsignedOf(v);
        if (u > quint64(std::numeric_limits<T>::max())) failRange(key, v);
        return T(u);
    }
    const qint64 i = signedOf(v);
    if (i < qint64(std::numeric_limits<T>::min()) || i > qint64(std::numeric_limits<T>::max()))
        failRange(key, v);
    return T(i);
}

template <typename T> struct IsVector : std::false_type {};
template <typename T> struct IsVector<std::vector<T>> : std::true_type { using Item = T; };

// Reads a value that is present and not null; J is Json or View.
template <typename T, typename J> T as(const J &v, std::string_view key) {
    const Kind kind = kindOf(v);
    if constexpr (std::is_same_v<T, J>) {
        return v;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (kind != Kind::boolean) failType(key, "bool", v);
        return boolOf(v);
    } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, qint64>) {
        if (!isInteger(kind)) failType(key, "int", v);
        return integerIn<T>(v, key);
    } else if constexpr (std::is_same_v<T, double>) {
        if (!isNumber(kind)) failType(key, "double", v);
        return doubleOf(v);
    } else if constexpr (std::is_same_v<T, QString>) {
        if (kind != Kind::string) failType(key, "String", v);
        return qstringOf(v);
    } else if constexpr (std::is_same_v<T, DateTime>) {
        if (kind != Kind::string) failType(key, "String", v);
        return DateTime::parse(textOf(v));
    } else if constexpr (std::is_enum_v<T>) {
        if (kind != Kind::string) failEnumUnknown(v, enumNameList<T>());
        if (auto e = enumFromName<T>(textOf(v))) return *e;
        failEnumUnknown(v, enumNameList<T>());
    } else if constexpr (IsVector<T>::value) {
        if (kind != Kind::array) failType(key, "List", v);
        T out;
        out.reserve(sizeOf(v));
        for (const auto &item : v) {
            if constexpr (std::is_enum_v<typename IsVector<T>::Item>) {
                if (kindOf(item) == Kind::null)
                    failEnumMissing(enumNameList<typename IsVector<T>::Item>());
            } else if (kindOf(item) == Kind::null) {
                failType(key, "list item", item);
            }
            out.push_back(as<typename IsVector<T>::Item>(item, key));
        }
        return out;
    } else {
        static_assert(sizeof(T) == 0, "unsupported JSON field type");
    }
}

// The two kinds of value the readers take.
template <typename J>
concept Value = std::is_same_v<J, Json> || std::is_same_v<J, View>;

template <typename T, Value J> T required(const J &obj, std::string_view key) {
    if (kindOf(obj) != Kind::object) failType(key, "Map", obj);
    const auto found = memberOf(obj, key);
    if (!found || kindOf(*found) == Kind::null) {
        if constexpr (std::is_enum_v<T>) failEnumMissing(enumNameList<T>());
        failMissing(key);
    }
    return as<T>(*found, key);
}

template <typename T, Value J> std::optional<T> optional(const J &obj, std::string_view key) {
    if (kindOf(obj) != Kind::object) failType(key, "Map", obj);
    const auto found = memberOf(obj, key);
    if (!found || kindOf(*found) == Kind::null) return std::nullopt;
    return as<T>(*found, key);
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
