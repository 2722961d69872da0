#include "velmaro_core/util/json_records.h"

#include <cmath>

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

} // namespace velmaro::json
