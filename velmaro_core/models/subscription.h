#pragma once

#include "velmaro_core/util/date_time.h"
#include "velmaro_core/util/json.h"

#include <optional>

namespace velmaro {

// A member's subscription to a course ("abbonamento").
struct Subscription {
    std::optional<int> id;
    int userId = 0;
    std::optional<int> courseId;
    std::optional<int> planId;
    std::optional<DateTime> creation;
    DateTime expiration;
    std::optional<QString> badgeCode;
    // Remaining entries: absent means no limit, 0 means exhausted. Spelt as on the wire.
    std::optional<int> accessesAvaiable;

    static Subscription fromJson(const Json &json);
    static Subscription fromJson(const json::View &json);
    Json toJson() const;
    QString toString() const { return json::textForm(toJson()); }
};

} // namespace velmaro
