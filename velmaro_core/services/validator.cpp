#include "velmaro_core/services/validator.h"

namespace velmaro {

using W = ValidationResponseWarnings;

ValidationResult Validator::validate(const Subscription *subscription, const User &user,
                                     const DateTime &now) {
    const DateTime horizon = now.addSecs(expiringWindowSecs);
    auto expired = [&](const DateTime &d) { return d.isBefore(now); };
    auto expiring = [&](const DateTime &d) { return !expired(d) && d.isBefore(horizon); };

    ValidationResult result;
    auto &list = result.warnings;
    if (!subscription) {
        list.push_back(W::abbonamentoAssente);
    } else {
        if (expired(subscription->expiration))
            list.push_back(W::abbonamentoScaduto);
        else if (expiring(subscription->expiration))
            list.push_back(W::abbonamentoInScadenza);
        if (subscription->accessesAvaiable == 0) list.push_back(W::accessiDisponibiliEsauriti);
    }

    auto paper = [&](const std::optional<DateTime> &d, W absent, W isExpired, W isExpiring) {
        if (!d)
            list.push_back(absent);
        else if (expired(*d))
            list.push_back(isExpired);
        else if (expiring(*d))
            list.push_back(isExpiring);
    };
    paper(user.medicalCertificateExpiration, W::certificatoMedicoAssente,
          W::certificatoMedicoScaduto, W::certificatoMedicoInScadenza);
    paper(user.affiliationExpiration, W::affiliazioneAssente, W::affiliazioneScaduta,
          W::affiliazioneInScadenza);
    paper(user.subscriptionExpiration, W::iscrizioneAssente, W::iscrizioneScaduta,
          W::iscrizioneInScadenza);

    result.response = ValidationResult::fromAssociatedWarnings(list);
    return result;
}

} // namespace velmaro
