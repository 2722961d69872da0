#include "velmaro_core/models/comunication_user.h"

namespace velmaro {

ComunicationUser ComunicationUser::fromJson(const Json &j) {
    return ComunicationUser{
        .name = json::required<QString>(j, "name"),
        .surname = json::required<QString>(j, "surname"),
        .email = json::optional<QString>(j, "email"),
        .phone = json::optional<QString>(j, "phone"),
        .delivered = json::optional<bool>(j, "delivered"),
    };
}

Json ComunicationUser::toJson() const {
    Json j = Json::object();
    j["name"] = json::value(name);
    j["surname"] = json::value(surname);
    j["email"] = json::value(email);
    j["phone"] = json::value(phone);
    j["delivered"] = json::value(delivered);
    return j;
}

QString ComunicationUser::toString() const { return json::textForm(toJson()); }

} // namespace velmaro
