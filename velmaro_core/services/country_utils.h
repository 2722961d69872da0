#pragma once

#include "velmaro_core/models/country.h"

#include <QString>

#include <vector>

namespace velmaro {

// The foreign states: the states of today to pick from, and the agency's
// whole table of codes (ceased states and territories too) to decode.
class CountryUtils {
public:
    // The 193 states of today, built in, in the order of their codes.
    static const std::vector<Country> &countries();
    // The state with that code: from the built-in list, else from the
    // agency's table (its first name for the code); empty when neither has it.
    static std::vector<Country> getByCode(const QString &code);
};

} // namespace velmaro
