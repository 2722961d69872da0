#pragma once

#include "velmaro_core/models/user.h"
#include "velmaro_core/models/validation_result.h"
#include "velmaro_core/util/clock.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace velmaro {

// A member's validation as the member lists show it: the member's current
// subscription asked of the local backend, then the validator. A failed
// request validates the member without subscription, as an empty answer does;
// a member not yet stored is validated without asking.
class MemberValidation {
public:
    static QCoro::Task<ValidationResult> fetch(std::shared_ptr<const User> member);
    // The same, judged at the time of a clock of the caller's; the clock
    // must outlive the answer.
    static QCoro::Task<ValidationResult> fetchAt(std::shared_ptr<const User> member,
                                                 const Clock &clock);
};

} // namespace velmaro
