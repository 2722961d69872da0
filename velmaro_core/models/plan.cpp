#include "velmaro_core/models/plan.h"

#include "velmaro_core/models/record_hash.h"
#include "velmaro_core/util/json_records.h"

namespace velmaro {

namespace {
// One reader for both forms: a Json value, or a View of the fast reader.
template <typename J> Plan read(const J &j) {
    return Plan{
        .id = json::optional<int>(j, "id"),
        .name = json::required<QString>(j, "name"),
        .description = json::required<QString>(j, "description"),
        .price = json::requiredDecimal(j, "price"),
        .validityDays = json::required<int>(j, "validityDays"),
        .courseId = json::required<int>(j, "courseId"),
    };
}
} // namespace

Plan Plan::fromJson(const Json &j) { return read(j); }
Plan Plan::fromJson(const json::View &j) { return read(j); }

Json Plan::toJson() const {
    Json j = Json::object();
    if (id) j["id"] = *id;
    j["courseId"] = courseId;
    j["name"] = json::value(name);
    j["description"] = json::value(description);
    j["price"] = price;
    j["validityDays"] = validityDays;
    return j;
}

QString Plan::toString() const { return json::textForm(toJson()); }

size_t Plan::hash() const {
    return hashing::combine(id, courseId, name, description, price, validityDays);
}

} // namespace velmaro
