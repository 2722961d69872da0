#pragma once

#include "velmaro_core/enums/comunication_channel.h"
#include "velmaro_core/enums/comunication_status.h"
#include "velmaro_core/models/comunication_user.h"
#include "velmaro_core/util/json.h"

#include <optional>
#include <vector>

namespace velmaro {

// A campaign to members, kept by the hosted backend.
struct Comunication {
    std::optional<int> id;
    QString name; // also the push notification's title
    std::optional<QString> description;
    std::optional<QString> attachmentUrl;
    std::vector<ComunicationUser> users;
    std::optional<DateTime> scheduledAt;
    std::optional<DateTime> createdAt;
    ComunicationStatus status = ComunicationStatus::completed;
    ComunicationChannel type = ComunicationChannel::whatsapp;
    std::optional<int> success; // recipients reached

    // Throws Exception for a status or channel this program does not know.
    static Comunication fromJson(const Json &json);
    Json toJson() const;
    QString toString() const;
};

} // namespace velmaro
