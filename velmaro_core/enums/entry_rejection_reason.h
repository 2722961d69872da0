#pragma once

#include "velmaro_core/util/enum_names.h"

namespace velmaro {

// Why the gate refused a passage (as the local backend's access control says).
VELMARO_ENUM(EntryRejectionReason, accessiGiornalieriEsauriti, accessiDisponibiliEsauriti,
             fuoriFasciaOraria, bloccato, rateNonSaldate, iscrizioneScaduta, affiliazioneScaduta,
             certificatoMedicoScaduto, iscrizioneAssente, affiliazioneAssente,
             certificatoMedicoAssente, abbonamentoAssente, abbonamentoScaduto, accessiTerminati,
             iscrizioneInScadenza, abbonamentoInScadenza, affiliazioneInScadenza,
             certificatoMedicoInScadenza, sconosciuto)

} // namespace velmaro
