#include "velmaro_core/models/product.h"

#include "velmaro_core/models/record_hash.h"
#include "velmaro_core/util/json_records.h"

namespace velmaro {

namespace {
// One reader for both forms: a Json value, or a View of the fast reader.
template <typename J> Product read(const J &j) {
    return Product{
        .id = json::optional<int>(j, "id"),
        .name = json::required<QString>(j, "name"),
        .description = json::optional<QString>(j, "description"),
        .price = json::requiredDecimal(j, "price"),
    };
}
} // namespace

Product Product::fromJson(const Json &j) { return read(j); }
Product Product::fromJson(const json::View &j) { return read(j); }

Json Product::toJson() const {
    Json j = Json::object();
    if (id) j["id"] = *id;
    j["name"] = json::value(name);
    j["description"] = json::value(description);
    j["price"] = price;
    return j;
}

QString Product::toString() const { return json::textForm(toJson()); }

size_t Product::hash() const { return hashing::combine(id, name, description, price); }

} // namespace velmaro
