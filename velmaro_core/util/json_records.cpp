#include "velmaro_core/util/json_records.h"

#include <cmath>
#include <cstring>

namespace velmaro::json {

double requiredDecimal(const Json &obj, std::string_view key) {
    const Json v = required<Json>(obj, key);
    double d = 0;
    if (v.is_number()) {
        d = v.get<double>();
    } else {
        if (!v.is_string()) failType(key, "double", v);
        const QString text = QString::fromStdString(v.get<std::string>());
        bool ok = false;
        d = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d))
            throw JsonError(
                QStringLiteral("Key \"%1\": expected a decimal number, found \"%2\"")
                    .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), text.left(40)));
    }
    if (!(std::fabs(d) <= maxAmount)) failRange(key, v);
    return d;
}

const Json *ObjectReader::search(std::string_view key) {
    if (!_obj.is_object()) failType(key, "Map", _obj);
    const auto &object = _obj.get_ref<const Json::object_t &>();
    const auto *items = object.data(); // by position: the map's operator[] takes keys
    const size_t n = object.size();
    const auto is = [&](size_t i) {
        const std::string &k = items[i].first;
        return k.size() == key.size() && std::memcmp(k.data(), key.data(), key.size()) == 0;
    };
    // Outwards from where the last key was found: after it first, then before.
    for (size_t d = 0; _next + d < n || d < _next; ++d) {
        if (_next + d < n && is(_next + d)) {
            _next += d + 1;
            return &items[_next - 1].second;
        }
        if (d < _next && is(_next - 1 - d)) {
            _next -= d;
            return &items[_next - 1].second;
        }
    }
    return nullptr;
}

} // namespace velmaro::json
