#include "velmaro_core/models/entry.h"

namespace velmaro {

namespace {
// One reader for both forms: a Json value, or a View of the fast reader.
template <typename J> Entry read(const J &j) {
    using json::optional;
    using json::required;
    return Entry{
        .id = optional<int>(j, "id"),
        .userId = required<int>(j, "userId"),
        .subscriptionId = required<int>(j, "subscriptionId"),
        .date = required<DateTime>(j, "date"),
        .response = required<EntryResponse>(j, "response"),
        .notEntryReasons = optional<std::vector<EntryRejectionReason>>(j, "notEntryReasons"),
    };
}
} // namespace

Entry Entry::fromJson(const Json &j) { return read(j); }
Entry Entry::fromJson(const json::View &j) { return read(j); }

Json Entry::toJson() const {
    using json::value;
    Json j = Json::object();
    j["id"] = value(id);
    j["userId"] = value(userId);
    j["subscriptionId"] = value(subscriptionId);
    j["date"] = value(date);
    j["response"] = value(response);
    j["notEntryReasons"] = value(notEntryReasons);
    return j;
}

} // namespace velmaro
