#include "velmaro_core/enums/comunication_status.h"

#include "velmaro_core/util/enum_from_name_or_fail.h"

namespace velmaro {

ComunicationStatus comunicationStatusFromString(const QString &text) {
    return enumFromNameOrFail<ComunicationStatus>(text, "CampaignStatus");
}

} // namespace velmaro
