#include "velmaro_core/enums/comunication_status.h"

#include "velmaro_core/enums/strict_enum_text.h"

namespace velmaro {

ComunicationStatus comunicationStatusFromString(const QString &text) {
    return enumFromNameOrFail<ComunicationStatus>(text, "CampaignStatus");
}

} // namespace velmaro
