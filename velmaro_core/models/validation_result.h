#pragma once

#include "velmaro_core/util/enum_names.h"
#include "velmaro_core/util/json.h"

#include <QString>

#include <vector>

namespace velmaro {

VELMARO_ENUM(ValidationResponse, valid, notValid, warnings)

// What is missing, expired or about to expire for a member. bloccato and
// sconosciuto are never produced by the validator; saved filters use them.
VELMARO_ENUM(ValidationResponseWarnings, iscrizioneScaduta, affiliazioneScaduta,
             certificatoMedicoScaduto, iscrizioneAssente, affiliazioneAssente,
             certificatoMedicoAssente, abbonamentoAssente, abbonamentoScaduto,
             accessiDisponibiliEsauriti, iscrizioneInScadenza, abbonamentoInScadenza,
             affiliazioneInScadenza, certificatoMedicoInScadenza, bloccato, sconosciuto)

// The Italian label of a warning ("Iscrizione scaduta").
QString label(ValidationResponseWarnings warning);

// The value whose name equals the text; sconosciuto for any other text.
ValidationResponseWarnings validationResponseWarningsFromString(const QString &text);

struct ValidationResult {
    ValidationResponse response = ValidationResponse::valid;
    std::vector<ValidationResponseWarnings> warnings; // in the order found

    // notValid when the list holds a refusing warning, warnings when it is
    // not empty, valid otherwise.
    static ValidationResponse
    fromAssociatedWarnings(const std::vector<ValidationResponseWarnings> &list);
    // The warnings that belong to a response, for the members filter.
    static std::vector<ValidationResponseWarnings>
    associatedWarningsOf(ValidationResponse response);

    // The labels joined by ", " (for the validation badge).
    QString warningsPrettyString() const;

    Json toJson() const;
};

} // namespace velmaro
