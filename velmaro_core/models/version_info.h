#pragma once

#include <QString>

#include <optional>

namespace velmaro {

// A newer version announced for this gym, as the update dialog offers it.
struct VersionInfo {
    QString version;
    std::optional<QString> changelog; // the changes, separated by ","
    std::optional<QString> url;       // the installer's address

    bool operator==(const VersionInfo &) const = default;
};

} // namespace velmaro
