#include "velmaro_core/models/gym.h"

namespace velmaro {

namespace {

std::optional<std::vector<OpeningDay>> readOpeningHours(const Json &j) {
    const auto raw = json::optional<Json>(j, "openingHours");
    if (!raw) return std::nullopt;
    if (!raw->is_object()) json::failType("openingHours", "Map", *raw);
    std::vector<OpeningDay> days;
    for (const auto &[key, value] : raw->items()) {
        OpeningDay day{.day = QString::fromStdString(key)};
        if (!value.is_null()) {
            if (!value.is_object()) json::failType(key, "Map", value);
            day.hours = OpeningHours{.open = json::required<QString>(value, "open"),
                                     .close = json::required<QString>(value, "close")};
        }
        days.push_back(day);
    }
    return days;
}

Json openingHoursValue(const std::optional<std::vector<OpeningDay>> &days) {
    if (!days) return nullptr;
    Json out = Json::object();
    for (const auto &d : *days) {
        Json hours = nullptr;
        if (d.hours) {
            hours = Json::object();
            hours["open"] = json::value(d.hours->open);
            hours["close"] = json::value(d.hours->close);
        }
        out[d.day.toStdString()] = hours;
    }
    return out;
}

} // namespace

Gym Gym::fromJson(const QString &gymId, const Json &j) {
    return Gym{
        .gymId = gymId,
        .name = json::required<QString>(j, "name"),
        .encodedImage = json::optional<QString>(j, "encodedImage"),
        .address = json::optional<QString>(j, "address"),
        .city = json::optional<QString>(j, "city"),
        .phone = json::optional<QString>(j, "phone"),
        .email = json::optional<QString>(j, "email"),
        .website = json::optional<QString>(j, "website"),
        .instagram = json::optional<QString>(j, "instagram"),
        .description = json::optional<QString>(j, "description"),
        .openingHours = readOpeningHours(j),
    };
}

Json Gym::toJson() const {
    Json j = Json::object();
    j["gymId"] = json::value(gymId);
    j["name"] = json::value(name);
    j["encodedImage"] = json::value(encodedImage);
    j["address"] = json::value(address);
    j["city"] = json::value(city);
    j["phone"] = json::value(phone);
    j["email"] = json::value(email);
    j["website"] = json::value(website);
    j["instagram"] = json::value(instagram);
    j["description"] = json::value(description);
    j["openingHours"] = openingHoursValue(openingHours);
    return j;
}

} // namespace velmaro
