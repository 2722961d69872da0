#include "velmaro_core/enums/comunication_channel.h"

#include "velmaro_core/util/enum_from_name_or_fail.h"

namespace velmaro {

QString toString(ComunicationChannel channel) {
    switch (channel) {
    case ComunicationChannel::whatsapp:
        return QStringLiteral("WhatsApp");
    case ComunicationChannel::email:
        return QStringLiteral("Email");
    case ComunicationChannel::app:
        return QStringLiteral("Notifica app");
    }
    return QString();
}

ComunicationChannel comunicationChannelFromString(const QString &text) {
    return enumFromNameOrFail<ComunicationChannel>(text, "CampaignType");
}

} // namespace velmaro
