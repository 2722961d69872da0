#pragma once

#include "velmaro_core/util/json.h"

#include <QList>

#include <optional>

namespace velmaro::records {

// A result that must be a list, read item by item with the record's reader;
// null or any other shape fails.
template <typename T> QList<T> listFrom(const Json &result) {
    if (!result.is_array())
        throw JsonError(QStringLiteral("Expected a list, found %1")
                            .arg(QString::fromLatin1(json::typeName(result))));
    QList<T> out;
    out.reserve(qsizetype(result.size()));
    for (const auto &item : result)
        out.push_back(T::fromJson(item));
    return out;
}

// As above for a result that is not needed afterwards: each item is freed once
// read, so that a long list never holds its JSON and its records whole at once
// and the records' texts take the memory the JSON texts leave.
template <typename T> QList<T> listFrom(Json &&result) {
    if (!result.is_array())
        throw JsonError(QStringLiteral("Expected a list, found %1")
                            .arg(QString::fromLatin1(json::typeName(result))));
    QList<T> out;
    out.reserve(qsizetype(result.size()));
    for (auto &item : result) {
        out.push_back(T::fromJson(item));
        item = Json();
    }
    return out;
}

// A record, or none when the result is null.
template <typename T> std::optional<T> optionalFrom(const Json &result) {
    if (result.is_null()) return std::nullopt;
    return T::fromJson(result);
}

template <typename T> Json arrayOf(const QList<T> &records) {
    Json out = Json::array();
    for (const auto &r : records)
        out.push_back(r.toJson());
    return out;
}

} // namespace velmaro::records
