#include "velmaro_core/models/backup_shift.h"

namespace velmaro {

BackupShift BackupShift::fromJson(const Json &j) {
    return BackupShift{
        .id = json::required<QString>(j, "id"),
        .dayOfWeek = json::required<int>(j, "dayOfWeek"),
        .start = TimeOfDay::fromString(json::required<QString>(j, "start")),
    };
}

Json BackupShift::toJson() const {
    Json j = Json::object();
    j["id"] = json::value(id);
    j["dayOfWeek"] = dayOfWeek;
    j["start"] = json::value(start.format24Hour());
    return j;
}

} // namespace velmaro
