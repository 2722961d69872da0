#include "velmaro_core/models/city.h"

namespace velmaro {

namespace {

// The value of a key that must be present, without copying it.
const Json &member(const Json &obj, std::string_view key) {
    if (!obj.is_object()) json::failType(key, "Map", obj);
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) json::failMissing(key);
    return *it;
}

} // namespace

City City::fromJson(const Json &json) {
    City c;
    c.name = json::required<QString>(json, "nome");
    c.province = json::required<QString>(member(json, "provincia"), "nome");
    if (const auto it = json.find("sigla"); it != json.end() && it->is_string())
        c.provinceCode = QString::fromStdString(it->get<std::string>());
    c.region = json::required<QString>(member(json, "regione"), "nome");
    c.code = json::required<QString>(json, "codiceCatastale");
    const Json &caps = member(json, "cap");
    if (!caps.is_array()) json::failType("cap", "List", caps);
    if (caps.empty()) throw JsonError(QStringLiteral("Key \"cap\": no postal code"));
    const QString first = json::as<QString>(caps.front(), "cap");
    bool ok = false;
    c.zipCode = first.toInt(&ok);
    if (!ok) throw JsonError(QStringLiteral("Key \"cap\": %1 is not a number").arg(first));
    return c;
}

} // namespace velmaro
