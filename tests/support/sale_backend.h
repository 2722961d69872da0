#pragma once

#include "tests/support/gate.h"
#include "tests/support/qt_print.h"
#include "velmaro_core/models/plan.h"
#include "velmaro_core/models/product.h"
#include "velmaro_core/models/user.h"
#include "velmaro_core/services/checkout_service.h"
#include "velmaro_core/util/errors.h"

#include <QMap>
#include <QStringList>

#include <memory>
#include <optional>

namespace testsupport {

// What the local backend holds for a sale and which calls it was given. A
// call named in `failing` throws; one named in `gates` waits for its gate first.
struct SaleBackend {
    std::optional<velmaro::Subscription> subscription; // of every member
    std::optional<velmaro::User> user;
    QMap<int, velmaro::Plan> plans;
    QStringList calls;
    QList<velmaro::Subscription> insertedSubscriptions;
    QList<velmaro::Subscription> updatedSubscriptions;
    QList<velmaro::Sale> postedSales;
    QStringList failing;
    QMap<QString, std::shared_ptr<Gate>> gates;
    int nextSubscriptionId = 500;
};

// The checkout's calls on a SaleBackend, for the checkout's repositories or
// any that extend them (Base).
template <class Base = velmaro::CheckoutService::Repositories>
class FakeCheckoutRepositories : public Base {
public:
    using Subscription = velmaro::Subscription;
    using Sale = velmaro::Sale;

    explicit FakeCheckoutRepositories(std::shared_ptr<SaleBackend> backend)
        : _backend(std::move(backend)) {}

    QCoro::Task<std::optional<Subscription>> getSubscription(int userId) override {
        auto b = _backend;
        co_await enter(QStringLiteral("getSubscription"), QString::number(userId));
        co_return std::optional<Subscription>(b->subscription); // a copy: co_return moves lvalues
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
    QCoro::Task<Sale> insertSale(Sale sale) override {
        auto b = _backend;
        co_await enter(QStringLiteral("insertSale"), QString::number(sale.products.size()));
        b->postedSales << sale;
        co_return sale;
    }

protected:
    QCoro::Task<void> enter(QString name, QString argument) {
        auto b = _backend;
        b->calls << name + u' ' + argument;
        co_await passThrough(b->gates.value(name));
        if (b->failing.contains(name))
            throw velmaro::Exception(name + QStringLiteral(" non riuscita"));
    }

    std::shared_ptr<SaleBackend> _backend;
};

// Records and readings of the sale tests, for member 7 and course 2.
namespace sale {

inline velmaro::Plan plan(int id, const QString &name, int days, double price) {
    return velmaro::Plan{
        .id = id, .name = name, .price = price, .validityDays = days, .courseId = 2};
}

inline velmaro::Product product(int id, const QString &name, double price) {
    return velmaro::Product{.id = id, .name = name, .price = price};
}

inline velmaro::Subscription subscriptionExpiring(velmaro::DateTime expiration) {
    velmaro::Subscription s;
    s.id = 90;
    s.userId = 7;
    s.courseId = 1;
    s.expiration = expiration;
    s.badgeCode = QStringLiteral("B-01");
    return s;
}

// The names of the backend's calls, without their arguments.
inline QStringList names(const QStringList &calls) {
    QStringList out;
    for (const auto &c : calls)
        out << c.section(u' ', 0, 0);
    return out;
}

// The names of a sale's product lines.
inline QStringList lines(const velmaro::Sale &sale) {
    QStringList out;
    for (const auto &p : sale.products)
        out << p.name;
    return out;
}

} // namespace sale

} // namespace testsupport
