#include "velmaro_core/services/checkout_service.h"

#include "velmaro_core/services/plan_line.h"
#include "velmaro_core/util/clock.h"
#include "velmaro_core/util/errors.h"

namespace velmaro {

namespace {
constexpr qint64 secondsPerDay = 24 * 60 * 60;
} // namespace

CheckoutService::CheckoutService(Repositories &repositories, const Clock &clock)
    : _repositories(repositories), _clock(clock) {}

QCoro::Task<void> CheckoutService::checkout(Draft &draft) {
    if (draft.sale().planId) co_await writeSubscription(draft);

    // The plan line goes on the posted copy only, so the cart's total and
    // lines stay as the desk sees them if the post fails.
    Sale posted = draft.sale();
    if (const std::optional<Plan> plan = draft.cartPlan())
        posted.products.push_back(planLine(*plan));
    co_await _repositories.insertSale(std::move(posted));
    draft.checkCurrent();
}

QCoro::Task<void> CheckoutService::writeSubscription(Draft &draft) {
    const int userId = draft.sale().userId;
    const std::optional<Written> &earlier = draft.written();
    const bool alreadyWritten = earlier && earlier->planId == draft.sale().planId &&
                                earlier->customExpiration == draft.customExpiration();
    if (alreadyWritten) co_return;

    std::optional<Subscription> subscription;
    if (earlier) {
        // A retry with another plan or date starts again from the expiry as
        // it was before the first write.
        subscription = earlier->before;
    } else {
        try {
            subscription = co_await _repositories.getSubscription(userId);
        } catch (...) {
            // A failed read counts as no subscription.
        }
        draft.checkCurrent();
        if (!subscription) {
            Subscription fresh;
            fresh.userId = userId;
            fresh.expiration = _clock.now();
            fresh.badgeCode = draft.badgeCode();
            QList<Subscription> one; // not a braced list: GCC 12 in a coroutine
            one.push_back(fresh);
            const QList<Subscription> created =
                co_await _repositories.insertSubscriptions(std::move(one));
            draft.checkCurrent();
            if (created.isEmpty())
                throw Exception(QStringLiteral("Il server non ha creato l'abbonamento"));
            subscription = created.first();
        }
        draft.written() = Written{*subscription, std::nullopt, std::nullopt};
    }
    const Subscription before = *subscription;

    const std::optional<Plan> plan = co_await draft.plan();
    draft.checkCurrent();
    if (plan) {
        subscription->courseId = plan->courseId;
        subscription->planId = plan->id;
        // Elapsed time from the old expiry, even one long past.
        const std::optional<DateTime> chosen = draft.customExpiration();
        subscription->expiration =
            chosen ? *chosen
                   : before.expiration.addSecs(qint64(plan->validityDays) * secondsPerDay);
        co_await _repositories.updateSubscription(*subscription);
        draft.checkCurrent();
    }
    draft.setSubscription(*subscription);
    draft.written() = Written{before, draft.sale().planId, draft.customExpiration()};
}

} // namespace velmaro
