#pragma once

#include "velmaro_core/util/enum_names.h"

#include <QString>

namespace velmaro {

// How a campaign reaches its recipients; the name is the wire form.
VELMARO_ENUM(ComunicationChannel, whatsapp, email, app)

// The label shown in the campaign screens ("Notifica app").
QString toString(ComunicationChannel channel);

// Throws Exception "CampaignType sconosciuto: <text>" for any other text.
ComunicationChannel comunicationChannelFromString(const QString &text);

} // namespace velmaro
