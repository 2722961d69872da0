#pragma once

#include "velmaro_core/util/json.h"

#include <QString>

namespace velmaro::hosted {

// The service's answers are read leniently: a missing or null member gives
// the empty text, a number or object its JSON text.
inline QString textAt(const Json &obj, const char *key) {
    if (!obj.is_object()) return {};
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

} // namespace velmaro::hosted
