#include "velmaro/shared/member_validation.h"

#include "velmaro_core/repositories/subscription_repository.h"
#include "velmaro_core/services/validator.h"
#include "velmaro_core/util/errors.h"

#include <QDebug>

namespace velmaro {

QCoro::Task<ValidationResult> MemberValidation::fetch(std::shared_ptr<const User> member) {
    return fetchAt(std::move(member), Clock::system());
}

QCoro::Task<ValidationResult> MemberValidation::fetchAt(std::shared_ptr<const User> member,
                                                        const Clock &clock) {
    std::optional<Subscription> subscription;
    if (member->id) {
        try {
            subscription = co_await SubscriptionRepository::get(*member->id);
        } catch (const std::exception &e) {
            qDebug() << "subscription of member" << *member->id << "not read:" << errorText(e);
        }
    }
    co_return Validator::validate(subscription, *member, clock);
}

} // namespace velmaro
