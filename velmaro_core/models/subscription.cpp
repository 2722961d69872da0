#include "velmaro_core/models/subscription.h"

namespace velmaro {

namespace {
// One reader for both forms: a Json value, or a View of the fast reader.
template <typename J> Subscription read(const J &j) {
    using json::optional;
    using json::required;
    return Subscription{
        .id = optional<int>(j, "id"),
        .userId = required<int>(j, "userId"),
        .courseId = optional<int>(j, "courseId"),
        .planId = optional<int>(j, "planId"),
        .creation = optional<DateTime>(j, "creation"),
        .expiration = required<DateTime>(j, "expiration"),
        .badgeCode = optional<QString>(j, "badgeCode"),
        .accessesAvaiable = optional<int>(j, "accessesAvaiable"),
    };
}
} // namespace

Subscription Subscription::fromJson(const Json &j) { return read(j); }
Subscription Subscription::fromJson(const json::View &j) { return read(j); }

Json Subscription::toJson() const {
    using json::value;
    Json j = Json::object();
    j["id"] = value(id);
    j["userId"] = value(userId);
    j["courseId"] = value(courseId);
    j["planId"] = value(planId);
    j["creation"] = value(creation);
    j["expiration"] = value(expiration);
    j["badgeCode"] = value(badgeCode);
    j["accessesAvaiable"] = value(accessesAvaiable);
    return j;
}

} // namespace velmaro
