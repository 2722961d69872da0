#pragma once

#include "velmaro_core/util/json.h"

#include <QString>

namespace velmaro {

// An Italian municipality of the embedded list.
struct City {
    QString name;
    QString province;     // the province's name, not its two-letter abbreviation
    QString provinceCode; // the two-letter abbreviation ("sigla"), as members hold it
    QString region;
    QString code;    // cadastral code, such as A001
    int zipCode = 0; // the first postal code read as a number: 00118 is 118

    // One object of the municipalities document ("nome", "provincia"."nome",
    // "sigla", "regione"."nome", "codiceCatastale", the first item of "cap").
    static City fromJson(const Json &json);

    bool operator==(const City &) const = default;
};

} // namespace velmaro
