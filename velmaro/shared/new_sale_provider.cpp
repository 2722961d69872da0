#include "velmaro/shared/new_sale_provider.h"

#include "velmaro_core/repositories/plan_repository.h"
#include "velmaro_core/repositories/sale_repository.h"
#include "velmaro_core/repositories/subscription_repository.h"
#include "velmaro_core/repositories/user_repository.h"
#include "velmaro_core/util/clock.h"
#include "velmaro_core/util/errors.h"

#include <QPointer>

#include <algorithm>

namespace velmaro {

namespace {

class LocalRepositories : public NewSaleProvider::Repositories {
public:
    QCoro::Task<std::optional<User>> getUser(int id) override { return UserRepository::get(id); }
    QCoro::Task<std::optional<Subscription>> getSubscription(int userId) override {
        return SubscriptionRepository::get(userId);
    }
    QCoro::Task<QList<Subscription>> insertSubscriptions(QList<Subscription> list) override {
        return SubscriptionRepository::insert(std::move(list));
    }
    QCoro::Task<Subscription> updateSubscription(Subscription subscription) override {
        return SubscriptionRepository::update(std::move(subscription));
    }
    QCoro::Task<std::optional<Plan>> getPlan(int id) override { return PlanRepository::get(id); }
    QCoro::Task<Sale> insertSale(Sale sale) override {
        return SaleRepository::insert(std::move(sale));
    }
};

[[noreturn]] void fail(const char *message) { throw Exception(QString::fromUtf8(message)); }

} // namespace

std::unique_ptr<NewSaleProvider::Repositories> NewSaleProvider::localRepositories() {
    return std::make_unique<LocalRepositories>();
}

NewSaleProvider::NewSaleProvider(QObject *parent)
    : NewSaleProvider(localRepositories(), Clock::system(), parent) {}

NewSaleProvider::NewSaleProvider(std::unique_ptr<Repositories> repositories, const Clock &clock,
                                 QObject *parent)
    : QObject(parent), _repositories(std::move(repositories)), _clock(clock) {}

NewSaleProvider::~NewSaleProvider() = default;

void NewSaleProvider::_reset() {
    ++_draft;
    _sale.reset();
    _subscription.reset();
    _user.reset();
    _badgeCode.reset();
    _plan.reset();
    _customPlanExpiration.reset();
    _written.reset();
}

QCoro::Task<void> NewSaleProvider::create(User member) {
    if (!member.id) fail("Il cliente non è ancora stato salvato");
    const int userId = *member.id;
    _reset();
    const quint64 draft = _draft;
    _sale = Sale{
        .date = _clock.now(),
        .userId = userId,
        .total = 0.0,
        .paymentMethod = PaymentMethod::card,
    };
    emit changed();

    QPointer<NewSaleProvider> self(this);
    std::optional<Subscription> subscription;
    try {
        subscription = co_await _repositories->getSubscription(userId);
    } catch (...) {
        // No subscription is what the draft starts with anyway.
    }
    if (!self || draft != _draft) co_return;
    _subscription = std::move(subscription);

    std::optional<User> user;
    std::exception_ptr failure;
    try {
        user = co_await _repositories->getUser(userId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || draft != _draft) co_return;
    if (failure) std::rethrow_exception(failure);
    _user = std::move(user);
    emit changed();
}

void NewSaleProvider::clear() {
    _reset();
    emit changed();
}

QCoro::Task<void> NewSaleProvider::checkout() {
    if (!_sale) co_return;
    // The confirmation button stays enabled while a checkout runs.
    if (_checkingOut) fail("Salvataggio della vendita già in corso");
    _checkingOut = true;
    QPointer<NewSaleProvider> self(this);
    std::exception_ptr failure;
    try {
        co_await _runCheckout(_draft);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) _checkingOut = false;
    if (failure) std::rethrow_exception(failure);
}

// The draft as the checkout sees it, for as long as it is the one it started
// on: the wizard may start another draft or drop this one while the checkout
// waits, and the rest of the checkout must not land on it.
class NewSaleProvider::CheckoutDraft : public CheckoutService::Draft {
public:
    CheckoutDraft(NewSaleProvider *provider, quint64 draft) : _provider(provider), _draft(draft) {}

    void checkCurrent() override {
        if (!_provider || _draft != _provider->_draft || !_provider->_sale)
            fail("La bozza è cambiata durante il salvataggio");
    }
    const Sale &sale() override { return *_provider->_sale; }
    std::optional<QString> badgeCode() override { return _provider->_badgeCode; }
    std::optional<DateTime> customExpiration() override { return _provider->_customPlanExpiration; }
    QCoro::Task<std::optional<Plan>> plan() override { return _provider->getAssociatedPlan(); }
    std::optional<Plan> cartPlan() override { return _provider->_plan; }
    std::optional<CheckoutService::Written> &written() override { return _provider->_written; }
    void setSubscription(Subscription subscription) override {
        _provider->_subscription = std::move(subscription);
    }

private:
    QPointer<NewSaleProvider> _provider;
    quint64 _draft;
};

QCoro::Task<void> NewSaleProvider::_runCheckout(quint64 draft) {
    CheckoutDraft current(this, draft);
    CheckoutService service(*_repositories, _clock);
    QPointer<NewSaleProvider> self(this);
    co_await service.checkout(current);
    // A draft started while the sale was posted is the desk's next one.
    if (self && draft == _draft) clear();
}

QCoro::Task<std::optional<Plan>> NewSaleProvider::getAssociatedPlan() {
    if (!_sale || !_sale->planId) co_return std::nullopt;
    // A copy: QCoro 0.8's co_return moves from a non-const lvalue.
    if (_plan) co_return std::optional<Plan>(_plan);
    const int planId = *_sale->planId;
    const quint64 draft = _draft;
    QPointer<NewSaleProvider> self(this);
    std::optional<Plan> plan = co_await _repositories->getPlan(planId);
    // Kept only while the cart still asks for that plan.
    if (self && draft == _draft && _sale && _sale->planId == planId && !_plan) _plan = plan;
    co_return plan;
}

QList<SaleInstallment> &NewSaleProvider::getInstallments() {
    if (_sale) return _sale->installments;
    _scratchInstallments.clear();
    return _scratchInstallments;
}

QList<Product> &NewSaleProvider::getProductsList() {
    if (_sale) return _sale->products;
    _scratchProducts.clear();
    return _scratchProducts;
}

Sale &NewSaleProvider::_requireDraft() {
    if (!_sale) fail("Nessuna vendita in corso");
    return *_sale;
}

void NewSaleProvider::setCoursePlan(const Plan &plan) {
    Sale &sale = _requireDraft();
    if (_plan) sale.total -= _plan->price;
    sale.total += plan.price;
    sale.planId = plan.id;
    _plan = plan;
    emit changed();
}

void NewSaleProvider::removeCoursePlan() {
    Sale &sale = _requireDraft();
    if (!_plan) return;
    sale.total -= _plan->price;
    sale.planId.reset();
    _plan.reset();
    emit changed();
}

void NewSaleProvider::addProduct(const Product &product) {
    Sale &sale = _requireDraft();
    sale.products.push_back(product);
    sale.total += product.price;
    emit changed();
}

void NewSaleProvider::removeProduct(const Product &product) {
    Sale &sale = _requireDraft();
    const qsizetype index = sale.products.indexOf(product);
    // A product that is not in the cart leaves the total alone.
    if (index < 0) return;
    sale.products.removeAt(index);
    sale.total -= product.price;
    emit changed();
}

void NewSaleProvider::updateProduct(const Product &product, double price) {
    if (!_sale) return;
    // A new list, so watchers comparing sales see another one.
    QList<Product> products;
    products.reserve(_sale->products.size());
    double total = 0;
    for (Product line : std::as_const(_sale->products)) {
        if (line.id == product.id) line.price = price;
        total += line.price;
        products.push_back(std::move(line));
    }
    if (_plan) total += _plan->price;
    Sale replaced = *_sale;
    replaced.products = std::move(products);
    replaced.total = total;
    _sale = std::move(replaced);
    emit changed();
}

void NewSaleProvider::clearCart() {
    if (_sale) {
        _sale->products = {};
        _sale->planId.reset();
        _sale->total = 0.0;
    }
    _plan.reset();
    emit changed();
}

void NewSaleProvider::setCustomPlanExpiration(const DateTime &expiration) {
    _customPlanExpiration = expiration;
    emit changed();
}

void NewSaleProvider::setNote(const QString &note) {
    if (_sale) _sale->note = note;
}

void NewSaleProvider::setPaymentMethod(PaymentMethod method) {
    if (_sale) _sale->paymentMethod = method;
    emit changed();
}

void NewSaleProvider::setCompleted(bool completed) {
    if (_sale) _sale->completed = completed ? 1 : 0;
    emit changed();
}

void NewSaleProvider::setInstallmentsEnabled(bool enabled) {
    if (!_sale) return;
    _sale->installmentsEnabled = enabled ? 1 : 0;
    if (enabled) _sale->completed = SaleInstallment::computeStatus(_sale->installments);
    emit changed();
}

void NewSaleProvider::syncInstallmentsStatus() {
    if (!_sale) return;
    _sale->completed = SaleInstallment::computeStatus(_sale->installments);
    emit changed();
}

NewSaleProvider &newSaleProvider() {
    static auto *provider = new NewSaleProvider();
    return *provider;
}

} // namespace velmaro
