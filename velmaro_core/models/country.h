#pragma once

#include <QString>

namespace velmaro {

// A foreign state of the built-in table.
struct Country {
    QString name; // in Italian
    QString code; // "Z" and three digits, such as Z133

    bool operator==(const Country &) const = default;
};

} // namespace velmaro
