#pragma once

#include "velmaro_core/util/json.h"

#include <QList>

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

// JSON helpers for the fields of records: money amounts, lists of records and
// a reader for the fields of long records.
namespace velmaro::json {

// Reads the fields of one object as optional() and required() do, failing
// alike, but looks for each key nearest the one found last instead of from
// the first key (an object is a list that every look-up walks): when the
// fields are read in about the order the object holds them, as the backend
// writes its records, the whole object is one pass over its keys. J is Json
// or a View of the fast reader.
template <typename J> class ObjectReader {
public:
    explicit ObjectReader(const J &obj) : _obj(obj) {}

    template <typename T> std::optional<T> optional(std::string_view key) {
        const auto v = _find(key);
        if (!v || kindOf(*v) == Kind::null) return std::nullopt;
        return as<T>(*v, key);
    }

    template <typename T> T required(std::string_view key) {
        const auto v = _find(key);
        if (!v || kindOf(*v) == Kind::null) {
            if constexpr (std::is_enum_v<T>) failEnumMissing(enumNameList<T>());
            failMissing(key);
        }
        return as<T>(*v, key);
    }

private:
    // const Json * or std::optional<View>: the key's value, or none.
    using Found = decltype(memberOf(std::declval<const J &>(), std::string_view()));

    static std::size_t _count(const Json &o) { return o.get_ref<const Json::object_t &>().size(); }
    static std::size_t _count(const View &o) { return o.size(); }
    static std::string_view _keyAt(const Json &o, std::size_t i) {
        return o.get_ref<const Json::object_t &>().data()[i].first;
    }
    static std::string_view _keyAt(const View &o, std::size_t i) { return o.key(quint32(i)); }
    static const Json *_valueAt(const Json &o, std::size_t i) {
        return &o.get_ref<const Json::object_t &>().data()[i].second;
    }
    static std::optional<View> _valueAt(const View &o, std::size_t i) { return o.at(quint32(i)); }

    // Fails when the value read is not an object. The key after the last one
    // found is tried first, inline.
    Found _find(std::string_view key) {
        if (kindOf(_obj) == Kind::object && _next < _count(_obj) && _keyAt(_obj, _next) == key)
            return _valueAt(_obj, _next++);
        return _search(key);
    }
    Found _search(std::string_view key) {
        if (kindOf(_obj) != Kind::object) failType(key, "Map", _obj);
        const std::size_t n = _count(_obj);
        // Outwards from where the last key was found: after it first, then before.
        for (std::size_t d = 0; _next + d < n || d < _next; ++d) {
            if (_next + d < n && _keyAt(_obj, _next + d) == key) {
                _next += d + 1;
                return _valueAt(_obj, _next - 1);
            }
            if (d < _next && _keyAt(_obj, _next - 1 - d) == key) {
                _next -= d;
                return _valueAt(_obj, _next - 1);
            }
        }
        return Found();
    }

    // A Json is held by reference, a View (a small handle) by value.
    std::conditional_t<std::is_same_v<J, Json>, const Json &, View> _obj;
    std::size_t _next = 0; // where the key after the last one found stands
};

// The same as calls, so that a reader of records written for both value
// types reads json::optional<int>(r, "id") as it reads json::optional<int>(j, "id").
template <typename T, typename J>
std::optional<T> optional(ObjectReader<J> &r, std::string_view key) {
    return r.template optional<T>(key);
}
template <typename T, typename J> T required(ObjectReader<J> &r, std::string_view key) {
    return r.template required<T>(key);
}

// Builds one object whose keys the caller gives once each, in their order: no
// look-up of the keys already there (an ordered object is a list that every
// j["key"] walks), one allocation for the list of fields.
class ObjectWriter {
public:
    explicit ObjectWriter(size_t fields) : _obj(Json::object()) { _fieldList().reserve(fields); }
    template <typename T> ObjectWriter &put(std::string_view key, const T &v) {
        _fieldList().emplace_back(std::string(key), value(v));
        return *this;
    }
    Json take() { return std::move(_obj); }

private:
    // The ordered object's own list, past the duplicate check of its emplace.
    std::vector<Json::object_t::value_type> &_fieldList() {
        return static_cast<std::vector<Json::object_t::value_type> &>(
            _obj.get_ref<Json::object_t &>());
    }
    Json _obj;
};

// The largest money amount read: beyond it the cents are no longer exact in a
// double, and the amount could not be computed or written in whole cents.
inline constexpr double maxAmount = 90'000'000'000'000.0;

// A money amount: a JSON number, or a text holding a decimal number (the local
// backend sends some prices as text), at most maxAmount either side of zero.
// Anything else fails naming the key.
double decimalFromText(std::string_view key, std::string_view text);
template <typename J> double requiredDecimal(const J &obj, std::string_view key) {
    if (kindOf(obj) != Kind::object) failType(key, "Map", obj);
    const auto v = memberOf(obj, key);
    if (!v || kindOf(*v) == Kind::null) failMissing(key);
    double d = 0;
    if (isNumber(kindOf(*v))) {
        d = doubleOf(*v);
    } else {
        if (kindOf(*v) != Kind::string) failType(key, "double", *v);
        d = decimalFromText(key, textOf(*v));
    }
    if (!(std::fabs(d) <= maxAmount)) failRange(key, *v);
    return d;
}

// A list of records read with T::fromJson; missing or null is an empty list.
template <typename T, typename List = std::vector<T>, typename J>
List recordList(const J &obj, std::string_view key) {
    if (kindOf(obj) != Kind::object) failType(key, "Map", obj);
    const auto raw = memberOf(obj, key);
    List out;
    if (!raw || kindOf(*raw) == Kind::null) return out;
    if (kindOf(*raw) != Kind::array) failType(key, "List", *raw);
    out.reserve(qsizetype(sizeOf(*raw)));
    for (const auto &item : *raw) {
        if (kindOf(item) != Kind::object) failType(key, "Map", item);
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
