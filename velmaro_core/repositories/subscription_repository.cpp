#include "velmaro_core/repositories/subscription_repository.h"

#include "velmaro_core/local/api_service.h"
#include "velmaro_core/repositories/record_io.h"

namespace velmaro {

QCoro::Task<std::optional<Subscription>> SubscriptionRepository::get(int userId) {
    Json result;
    try {
        result = co_await ApiService::instance().get(
            QStringLiteral("/subscriptions?badgeCode=null&id=null&userId=%1").arg(userId));
    } catch (const HttpException &e) {
        if (e.statusCode() == 404) co_return std::nullopt;
        throw;
    }
    co_return records::optionalFrom<Subscription>(result);
}

QCoro::Task<QList<Subscription>> SubscriptionRepository::list() {
    co_return records::listFromAnswer<Subscription>(
        co_await ApiService::instance().getRaw(QStringLiteral("/subscriptions/all")));
}

QCoro::Task<QList<Subscription>> SubscriptionRepository::insert(QList<Subscription> subscriptions) {
    co_return records::listFrom<Subscription>(co_await ApiService::instance().post(
        QStringLiteral("/subscriptions"), records::arrayOf(subscriptions)));
}

QCoro::Task<Subscription> SubscriptionRepository::update(Subscription subscription) {
    co_await ApiService::instance().put(QStringLiteral("/subscriptions"), subscription.toJson());
    co_return subscription;
}

} // namespace velmaro
