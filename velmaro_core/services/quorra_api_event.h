#pragma once

#include "velmaro_core/services/quorra_api_status.h"

#include <QString>

#include <optional>

namespace velmaro {

// What one watch of the sending program's output folder has gathered so far.
// A field once set stays set for the rest of the watch.
struct QuorraApiEvent {
    std::optional<QString> qrCodePath;
    std::optional<int> counter;
    std::optional<QuorraApiStatus> status;

    bool operator==(const QuorraApiEvent &) const = default;
};

} // namespace velmaro
