#pragma once

#include "velmaro_core/util/json.h"

#include <optional>
#include <vector>

namespace velmaro {

struct OpeningHours {
    QString open;
    QString close;
};

// One entry of the opening hours, keyed by weekday ("monday" ...).
struct OpeningDay {
    QString day;
    std::optional<OpeningHours> hours; // absent: closed
};

// The gym's profile in the hosted backend.
struct Gym {
    QString gymId;
    QString name;
    std::optional<QString> encodedImage; // Base64 picture
    std::optional<QString> address;
    std::optional<QString> city;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> website;
    std::optional<QString> instagram;
    std::optional<QString> description;
    std::optional<std::vector<OpeningDay>> openingHours; // in the order given

    // The gym's id comes from the signed-in account, not from the profile.
    static Gym fromJson(const QString &gymId, const Json &json);
    Json toJson() const;
};

} // namespace velmaro
