#pragma once

#include <QString>

#include <optional>

namespace velmaro {

// One event of an installer download.
struct DownloadProgress {
    double progress = 0; // 0 to 1; 0 throughout when the size is not known
    bool done = false;
    std::optional<QString> filePath; // on the final event only
    std::optional<QString> error;    // on a failure event only

    bool operator==(const DownloadProgress &) const = default;
};

} // namespace velmaro
