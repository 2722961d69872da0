#include "velmaro_core/models/comunication.h"

#include "velmaro_core/util/json_records.h"

namespace velmaro {

Comunication Comunication::fromJson(const Json &j) {
    return Comunication{
        .id = json::optional<int>(j, "id"),
        .name = json::required<QString>(j, "name"),
        .description = json::optional<QString>(j, "description"),
        .attachmentUrl = json::optional<QString>(j, "attachmentUrl"),
        .users = json::recordList<ComunicationUser>(j, "users"),
        .scheduledAt = json::optional<DateTime>(j, "scheduledAt"),
        .createdAt = json::optional<DateTime>(j, "createdAt"),
        .status = comunicationStatusFromString(json::required<QString>(j, "status")),
        .type = comunicationChannelFromString(json::required<QString>(j, "type")),
        .success = json::optional<int>(j, "success"),
    };
}

Json Comunication::toJson() const {
    Json j = Json::object();
    j["id"] = json::value(id);
    j["name"] = json::value(name);
    j["description"] = json::value(description);
    j["attachmentUrl"] = json::value(attachmentUrl);
    j["users"] = json::recordListValue(users);
    j["scheduledAt"] = json::value(scheduledAt);
    j["createdAt"] = json::value(createdAt);
    j["status"] = json::value(status);
    j["type"] = json::value(type);
    j["success"] = json::value(success);
    return j;
}

QString Comunication::toString() const { return json::textForm(toJson()); }

} // namespace velmaro
