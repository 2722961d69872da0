#include "velmaro_core/util/json_records.h"

#include <cmath>
#include <cstring>

namespace velmaro::json {

double decimalFromText(std::string_view key, std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw JsonError(
            QStringLiteral("Key \"%1\": expected a decimal number, found \"%2\"")
                .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), text.left(40)));
    return d;
}

} // namespace velmaro::json
