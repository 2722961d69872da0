#include "velmaro_core/util/json_records.h"

#include <cmath>

namespace velmaro::json {

double requiredDecimal(const Json &obj, std::string_view key) {
    const Json v = required<Json>(obj, key);
    if (v.is_number()) return v.get<double>();
    if (!v.is_string()) failType(key, "double", v);
    const QString text = QString::fromStdString(v.get<std::string>());
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw JsonError(QStringLiteral("Key \"%1\": expected a decimal number, found \"%2\"")
                            .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), text));
    return d;
}

} // namespace velmaro::json
