#pragma once

#include "tests/support/sale_backend.h"
#include "velmaro/shared/new_sale_provider.h"

namespace sales_test {

using namespace velmaro;
using Backend = testsupport::SaleBackend;

// The draft's calls on the fake backend: the checkout's, the member and the plan.
class FakeSaleRepositories
    : public testsupport::FakeCheckoutRepositories<NewSaleProvider::Repositories> {
public:
    using FakeCheckoutRepositories::FakeCheckoutRepositories;

    QCoro::Task<std::optional<User>> getUser(int id) override {
        auto b = _backend;
        co_await enter(QStringLiteral("getUser"), QString::number(id));
        co_return std::optional<User>(b->user); // a copy: co_return moves lvalues
    }
    QCoro::Task<std::optional<Plan>> getPlan(int id) override {
        auto b = _backend;
        co_await enter(QStringLiteral("getPlan"), QString::number(id));
        if (!b->plans.contains(id)) co_return std::nullopt;
        co_return b->plans.value(id);
    }
};

} // namespace sales_test
