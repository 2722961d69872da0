#pragma once

#include "velmaro_core/models/user.h"
#include "velmaro_core/models/validation_result.h"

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
};

} // namespace velmaro
