#pragma once

#include "velmaro_core/models/subscription.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmaro {

// Members' subscriptions on the local backend.
class SubscriptionRepository {
public:
    // The member's current subscription; none when the backend has none
    // (a null result or a 404 answer).
    static QCoro::Task<std::optional<Subscription>> get(int userId);
    static QCoro::Task<QList<Subscription>> list();
    static QCoro::Task<QList<Subscription>> insert(QList<Subscription> subscriptions);
    // Gives back the object it was given; the answer is not read.
    static QCoro::Task<Subscription> update(Subscription subscription);
};

} // namespace velmaro
