#pragma once

#include "velmaro_core/models/country.h"

#include <QString>

#include <vector>

namespace velmaro {

// The foreign states, built in, in the order of their codes.
class CountryUtils {
public:
    static const std::vector<Country> &countries();
    // The foreign states whose code equals `code`.
    static std::vector<Country> getByCode(const QString &code);
};

} // namespace velmaro
