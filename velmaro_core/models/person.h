#pragma once

#include "velmaro_core/enums/gender.h"
#include "velmaro_core/models/city.h"
#include "velmaro_core/models/country.h"
#include "velmaro_core/util/date_time.h"

#include <QString>

#include <optional>

namespace velmaro {

// What the tax code is computed from and decoded into.
struct Person {
    QString name;
    QString surname;
    std::optional<City> city;       // place of birth in Italy
    std::optional<Country> country; // set for people born abroad
    DateTime birthday;
    Gender gender = Gender::m;
};

} // namespace velmaro
