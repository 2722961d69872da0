#pragma once

#include "velmaro_core/util/errors.h"
#include "velmaro_core/util/json.h"

#include <functional>
#include <string>

namespace testsupport {

inline velmaro::Json parseJson(const char *text) {
    return velmaro::json::parse(std::string_view(text));
}

// The message of the error that f raises, or "no error".
inline std::string failureOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const velmaro::Exception &e) {
        return e.message().toStdString();
    }
    return "no error";
}

// fromJson then toJson, as compact JSON text.
template <typename T> std::string roundTrip(const velmaro::Json &in) {
    return T::fromJson(in).toJson().dump();
}

// JSON text in the compact form that dump() writes, keys kept in order.
inline std::string compact(const char *text) { return parseJson(text).dump(); }

} // namespace testsupport
