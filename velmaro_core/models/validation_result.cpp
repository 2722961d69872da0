#include "velmaro_core/models/validation_result.h"

#include <algorithm>

namespace velmaro {

using W = ValidationResponseWarnings;

QString label(ValidationResponseWarnings warning) {
    switch (warning) {
    case W::iscrizioneScaduta:
        return QStringLiteral("Iscrizione scaduta");
    case W::affiliazioneScaduta:
        return QStringLiteral("Affiliazione scaduta");
    case W::certificatoMedicoScaduto:
        return QStringLiteral("Certificato medico scaduto");
    case W::iscrizioneAssente:
        return QStringLiteral("Iscrizione assente");
    case W::affiliazioneAssente:
        return QStringLiteral("Affiliazione assente");
    case W::certificatoMedicoAssente:
        return QStringLiteral("Certificato medico assente");
    case W::abbonamentoAssente:
        return QStringLiteral("Abbonamento assente");
    case W::abbonamentoScaduto:
        return QStringLiteral("Abbonamento scaduto");
    case W::accessiDisponibiliEsauriti:
        return QStringLiteral("Accessi disponibili esauriti");
    case W::iscrizioneInScadenza:
        return QStringLiteral("Iscrizione in scadenza");
    case W::abbonamentoInScadenza:
        return QStringLiteral("Abbonamento in scadenza");
    case W::affiliazioneInScadenza:
        return QStringLiteral("Affiliazione in scadenza");
    case W::certificatoMedicoInScadenza:
        return QStringLiteral("Certificato medico in scadenza");
    case W::bloccato:
        return QStringLiteral("Bloccato");
    case W::sconosciuto:
        return QStringLiteral("Sconosciuto");
    }
    return QString();
}

ValidationResponseWarnings validationResponseWarningsFromString(const QString &text) {
    return enumFromName<W>(text).value_or(W::sconosciuto);
}

ValidationResponse ValidationResult::fromAssociatedWarnings(const std::vector<W> &list) {
    static const W refusing[] = {W::accessiDisponibiliEsauriti, W::abbonamentoScaduto,
                                 W::abbonamentoAssente,         W::affiliazioneScaduta,
                                 W::certificatoMedicoScaduto,   W::iscrizioneScaduta};
    for (W w : list)
        if (std::find(std::begin(refusing), std::end(refusing), w) != std::end(refusing))
            return ValidationResponse::notValid;
    return list.empty() ? ValidationResponse::valid : ValidationResponse::warnings;
}

std::vector<W> ValidationResult::associatedWarningsOf(ValidationResponse response) {
    switch (response) {
    case ValidationResponse::notValid:
        return {W::abbonamentoScaduto,       W::affiliazioneScaduta,        W::iscrizioneScaduta,
                W::certificatoMedicoScaduto, W::accessiDisponibiliEsauriti, W::abbonamentoAssente};
    case ValidationResponse::warnings:
        return {W::affiliazioneAssente,        W::iscrizioneAssente,
                W::certificatoMedicoAssente,   W::abbonamentoInScadenza,
                W::affiliazioneInScadenza,     W::iscrizioneInScadenza,
                W::certificatoMedicoInScadenza};
    case ValidationResponse::valid:
        return {};
    }
    return {};
}

QString ValidationResult::warningsPrettyString() const {
    QStringList labels;
    for (W w : warnings)
        labels << label(w);
    QString text = labels.join(QStringLiteral(", "));
    text.remove(u'(');
    text.remove(u')');
    return text;
}

Json ValidationResult::toJson() const {
    Json j = Json::object();
    j["response"] = json::value(response);
    j["warnings"] = json::value(warnings);
    return j;
}

} // namespace velmaro
