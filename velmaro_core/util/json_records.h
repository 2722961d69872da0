#pragma once

#include "velmaro_core/util/json.h"

#include <QList>

#include <cstring>
#include <string_view>
#include <vector>

// JSON helpers for the fields of records: money amounts, lists of records and
// a reader for the fields of long records.
namespace velmaro::json {

// Reads the fields of one object as optional() and required() do, failing
// alike, but looks for each key nearest the one found last instead of from
// the first key (an ordered object is a list that every look-up walks): when
// the fields are read in about the order the object holds them, as the
// backend writes its records, the whole object is one pass over its keys.
class ObjectReader {
public:
    explicit ObjectReader(const Json &obj) : _obj(obj) {}

    template <typename T> std::optional<T> optional(std::string_view key) {
        const Json *v = find(key);
        if (!v || v->is_null()) return std::nullopt;
        return as<T>(*v, key);
    }

    template <typename T> T required(std::string_view key) {
        const Json *v = find(key);
        if (!v || v->is_null()) {
            if constexpr (std::is_enum_v<T>) failEnumMissing(enumNameList<T>());
            failMissing(key);
        }
        return as<T>(*v, key);
    }

private:
    // The key's value, nullptr when absent; fails when the value read is not
    // an object. The key after the last one found is tried here, inline.
    const Json *find(std::string_view key) {
        if (_obj.is_object()) {
            const auto &object = _obj.get_ref<const Json::object_t &>();
            if (_next < object.size()) {
                const auto &item = object.data()[_next];
                if (item.first.size() == key.size() &&
                    std::memcmp(item.first.data(), key.data(), key.size()) == 0) {
                    ++_next;
                    return &item.second;
                }
            }
        }
        return search(key);
    }
    const Json *search(std::string_view key);

    const Json &_obj;
    size_t _next = 0; // where the key after the last one found stands
};

// Builds one object whose keys the caller gives once each, in their order: no
// look-up of the keys already there (an ordered object is a list that every
// j["key"] walks), one allocation for the list of fields.
class ObjectWriter {
public:
    explicit ObjectWriter(size_t fields) : _obj(Json::object()) { fieldList().reserve(fields); }
    template <typename T> ObjectWriter &put(std::string_view key, const T &v) {
        fieldList().emplace_back(std::string(key), value(v));
        return *this;
    }
    Json take() { return std::move(_obj); }

private:
    // The ordered object's own list, past the duplicate check of its emplace.
    std::vector<Json::object_t::value_type> &fieldList() {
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
