#pragma once

#include "velmaro_core/util/enum_names.h"

#include <QString>

namespace velmaro {

// Where a campaign stands; the name is the wire form.
VELMARO_ENUM(ComunicationStatus, completed, active, scheduled)

// Throws Exception "CampaignStatus sconosciuto: <text>" for any other text.
ComunicationStatus comunicationStatusFromString(const QString &text);

} // namespace velmaro
