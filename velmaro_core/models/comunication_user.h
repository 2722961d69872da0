#pragma once

#include "velmaro_core/util/json.h"

#include <optional>

namespace velmaro {

// A recipient of a campaign.
struct ComunicationUser {
    QString name;
    QString surname;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<bool> delivered; // absent: not yet tried

    static ComunicationUser fromJson(const Json &json);
    Json toJson() const;
    QString toString() const;
};

} // namespace velmaro
