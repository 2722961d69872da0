#pragma once

#include "velmaro_core/models/person.h"
#include "velmaro_core/util/errors.h"

#include <QString>

namespace velmaro {

// Why a tax code, a card text or a person could not be used.
class FiscalCodeError : public Exception {
public:
    using Exception::Exception;
};

// A tax code whose year or day is not a number, whose month letter is not one
// of the twelve, or whose date does not exist; also a code shorter than 15.
class FiscalCodeFormatError : public FiscalCodeError {
public:
    using FiscalCodeError::FiscalCodeError;
};

// A place code found neither among the municipalities nor the foreign states.
class PlaceNotFoundError : public FiscalCodeError {
public:
    using FiscalCodeError::FiscalCodeError;
};

// A card text too short, or without two blanks between surname and name.
class CardTextError : public FiscalCodeError {
public:
    using FiscalCodeError::FiscalCodeError;
};

// A person with neither a municipality nor a foreign state of birth.
class MissingBirthPlaceError : public FiscalCodeError {
public:
    using FiscalCodeError::FiscalCodeError;
};

// The Italian tax code of natural persons.
class FiscalCode {
public:
    // The 16-character code: surname, name, year, month, day (plus 40 for
    // women), place of birth, check letter.
    static QString generateFiscalCode(const Person &person);
    // Reads the first 15 characters. Surname and name are the coded letters.
    static Person decodeFromFiscalCode(const QString &code);
    // The line a health-card reader types: one character, the tax code, then
    // surname and name separated by two blanks, the name padded with "_".
    static Person decodeFromCard(const QString &text);
};

} // namespace velmaro
