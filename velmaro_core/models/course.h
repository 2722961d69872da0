#pragma once

#include "velmaro_core/models/shift.h"
#include "velmaro_core/util/json.h"

#include <optional>
#include <vector>

namespace velmaro {

// A course with its weekly shifts. Compares by identity only.
struct Course {
    std::optional<int> id;
    QString name;
    std::optional<QString> description;
    std::optional<QString> encodedImage; // Base64 of the picture file
    std::optional<QString> difficulty;
    std::optional<QString> trainer;
    std::optional<int> kcal;
    std::optional<int> meanDuration; // minutes
    std::optional<int> dailyAccesses;
    std::vector<Shift> shifts;

    static Course fromJson(const Json &json);
    static Course fromJson(const json::View &json);
    Json toJson() const;
    QString toString() const;
};

} // namespace velmaro
