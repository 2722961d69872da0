#include "velmaro_core/models/course.h"

#include "velmaro_core/util/json_records.h"

namespace velmaro {

namespace {
// One reader for both forms: a Json value, or a View of the fast reader.
template <typename J> Course read(const J &j) {
    return Course{
        .id = json::optional<int>(j, "id"),
        .name = json::required<QString>(j, "name"),
        .description = json::optional<QString>(j, "description"),
        .encodedImage = json::optional<QString>(j, "encodedImage"),
        .difficulty = json::optional<QString>(j, "difficulty"),
        .trainer = json::optional<QString>(j, "trainer"),
        .kcal = json::optional<int>(j, "kcal"),
        .meanDuration = json::optional<int>(j, "meanDuration"),
        .dailyAccesses = json::optional<int>(j, "dailyAccesses"),
        .shifts = json::recordList<Shift>(j, "shifts"),
    };
}
} // namespace

Course Course::fromJson(const Json &j) { return read(j); }
Course Course::fromJson(const json::View &j) { return read(j); }

Json Course::toJson() const {
    Json j = Json::object();
    j["name"] = json::value(name);
    j["shifts"] = json::recordListValue(shifts);
    j["id"] = json::value(id);
    j["description"] = json::value(description);
    j["encodedImage"] = json::value(encodedImage);
    j["difficulty"] = json::value(difficulty);
    j["trainer"] = json::value(trainer);
    j["kcal"] = json::value(kcal);
    j["meanDuration"] = json::value(meanDuration);
    j["dailyAccesses"] = json::value(dailyAccesses);
    return j;
}

QString Course::toString() const { return json::textForm(toJson()); }

} // namespace velmaro
