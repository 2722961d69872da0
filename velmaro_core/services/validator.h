#pragma once

#include "velmaro_core/models/subscription.h"
#include "velmaro_core/models/user.h"
#include "velmaro_core/models/validation_result.h"
#include "velmaro_core/util/clock.h"

#include <optional>

namespace velmaro {

// Decides whether a member may train, from the member and the member's
// current subscription. Pure: the same answer everywhere for the same time.
class Validator {
public:
    // A date is expired when strictly before now, expiring when not expired
    // and strictly before now + 240 hours.
    static ValidationResult validate(const Subscription *subscription, const User &user,
                                     const DateTime &now);
    static ValidationResult validate(const Subscription *subscription, const User &user,
                                     const Clock &clock = Clock::system()) {
        return validate(subscription, user, clock.now());
    }
    static ValidationResult validate(const std::optional<Subscription> &subscription,
                                     const User &user, const Clock &clock = Clock::system()) {
        return validate(subscription ? &*subscription : nullptr, user, clock.now());
    }

    static constexpr qint64 expiringWindowSecs = 240 * 3600;
};

} // namespace velmaro
