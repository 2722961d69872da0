#pragma once

#include "tests/support/gate.h"
#include "tests/support/qt_print.h"
#include "velmaro/shared/new_sale_provider.h"
#include "velmaro_core/util/errors.h"

#include <QMap>
#include <QStringList>

#include <memory>
#include <optional>

namespace sales_test {

using namespace velmaro;

// What the backend holds and which calls it was given. A call named in
// `failing` throws; one named in `gates` waits for its gate first.
struct Backend {
    std::optional<Subscription> subscription; // of every member
    std::optional<User> user;
    QMap<int, Plan> plans;
    QStringList calls;
    QList<Subscription> insertedSubscriptions;
    QList<Subscription> updatedSubscriptions;
    QList<Sale> postedSales;
    QStringList failing;
    QMap<QString, std::shared_ptr<testsupport::Gate>> gates;
    int nextSubscriptionId = 500;
};

class FakeSaleRepositories : public NewSaleProvider::Repositories {
public:
    explicit FakeSaleRepositories(std::shared_ptr<Backend> backend)
        : _backend(std::move(backend)) {}

    QCoro::Task<std::optional<User>> getUser(int id) override {
        auto b = _backend;
        co_await enter(QStringLiteral("getUser"), QString::number(id));
        co_return std::optional<User>(b->user); // a copy: co_return moves lvalues
    }
    QCoro::Task<std::optional<Subscription>> getSubscription(int userId) override {
        auto b = _backend;
        co_await enter(QStringLiteral("getSubscription"), QString::number(userId));
        co_return std::optional<Subscription>(b->subscription);
    }
    QCoro::Task<QList<Subscription>> insertSubscriptions(QList<Subscription> list) override {
        auto b = _backend;
        co_await enter(QStringLiteral("insertSubscriptions"), QString::number(list.size()));
        QList<Subscription> stored;
        for (Subscription s : list) {
            s.id = b->nextSubscriptionId++;
            b->insertedSubscriptions << s;
            stored << s;
        }
        b->subscription = stored.value(0);
        co_return stored;
    }
    QCoro::Task<Subscription> updateSubscription(Subscription subscription) override {
        auto b = _backend;
        co_await enter(QStringLiteral("updateSubscription"), subscription.expiration.toIso8601());
        b->updatedSubscriptions << subscription;
        b->subscription = subscription;
        co_return subscription;
    }
    QCoro::Task<std::optional<Plan>> getPlan(int id) override {
        auto b = _backend;
        co_await enter(QStringLiteral("getPlan"), QString::number(id));
        if (!b->plans.contains(id)) co_return std::nullopt;
        co_return b->plans.value(id);
    }
    QCoro::Task<Sale> insertSale(Sale sale) override {
        auto b = _backend;
        co_await enter(QStringLiteral("insertSale"), QString::number(sale.products.size()));
        b->postedSales << sale;
        co_return sale;
    }

private:
    QCoro::Task<void> enter(QString name, QString argument) {
        auto b = _backend;
        b->calls << name + u' ' + argument;
        co_await testsupport::passThrough(b->gates.value(name));
        if (b->failing.contains(name)) throw Exception(name + QStringLiteral(" non riuscita"));
    }

    std::shared_ptr<Backend> _backend;
};

} // namespace sales_test
