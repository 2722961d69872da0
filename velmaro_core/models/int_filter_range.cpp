#include "velmaro_core/models/int_filter_range.h"

#include <QStringList>

namespace velmaro {

namespace {

std::optional<int> bound(const QString &text) {
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? std::optional(v) : std::nullopt;
}

QString boundText(const std::optional<int> &v) {
    return v ? QString::number(*v) : QStringLiteral("null");
}

} // namespace

std::optional<IntFilterRange> IntFilterRange::fromQueryParameters(const Json &j) {
    const auto text = json::optional<QString>(j, "yearsRange");
    if (!text || *text == u"null") return std::nullopt;
    const QStringList parts = text->split(u'-');
    if (parts.size() < 2)
        throw JsonError(
            QStringLiteral("Key \"yearsRange\": expected lower-upper, found \"%1\"").arg(*text));
    return IntFilterRange{.lower = bound(parts[0]), .upper = bound(parts[1])};
}

QString IntFilterRange::toQueryParameters() const {
    return boundText(lower) + u'-' + boundText(upper);
}

} // namespace velmaro
