#pragma once

#include "velmaro_core/enums/payment_method.h"
#include "velmaro_core/models/plan.h"
#include "velmaro_core/models/product.h"
#include "velmaro_core/models/sale.h"
#include "velmaro_core/models/sale_installment.h"
#include "velmaro_core/models/subscription.h"
#include "velmaro_core/models/user.h"
#include "velmaro_core/services/checkout_service.h"
#include "velmaro_core/util/date_time.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace velmaro {

class Clock;

// The one sale the desk is building (the draft) and its checkout. The draft
// lives in memory only: closing the wizard keeps it, ending the program loses
// it. Amounts are the exact doubles added and subtracted, never cut to cents.
class NewSaleProvider : public QObject {
    Q_OBJECT
public:
    // What the draft reads and writes on the local backend: the checkout's
    // calls, and the member and the plan.
    class Repositories : public CheckoutService::Repositories {
    public:
        virtual QCoro::Task<std::optional<User>> getUser(int id) = 0;
        virtual QCoro::Task<std::optional<Plan>> getPlan(int id) = 0;
    };

    // The local backend's repositories (the wizard's tests run them under a
    // clock of their own).
    static std::unique_ptr<Repositories> localRepositories();

    // The local backend's repositories and the system clock.
    explicit NewSaleProvider(QObject *parent = nullptr);
    NewSaleProvider(std::unique_ptr<Repositories> repositories, const Clock &clock,
                    QObject *parent = nullptr);
    ~NewSaleProvider() override;

    // A draft exists exactly when sale() is set. Take it from here each time:
    // updateProduct replaces it.
    const std::optional<Sale> &sale() const { return _sale; }
    // The member's subscription read when the draft started; after a checkout
    // with a plan, the one written.
    const std::optional<Subscription> &subscription() const { return _subscription; }
    const std::optional<User> &user() const { return _user; }
    // Given to a subscription that the checkout creates. Set by the plan
    // picker's badge dialog, without a notification.
    const std::optional<QString> &badgeCode() const { return _badgeCode; }
    void setBadgeCode(std::optional<QString> code) { _badgeCode = std::move(code); }
    // The plan in the cart, also the cache of getAssociatedPlan.
    const std::optional<Plan> &plan() const { return _plan; }
    // An expiry chosen in the cart; the checkout gives it to the subscription
    // instead of the computed one.
    const std::optional<DateTime> &customPlanExpiration() const { return _customPlanExpiration; }

    // Starts a new draft for the member (card, total 0, dated now), forgetting
    // everything of the earlier one at once; then reads the member's
    // subscription (a failure leaves none) and the member (a failure is thrown,
    // the draft stays). Answers that arrive after another draft was started
    // are dropped.
    QCoro::Task<void> create(User member);
    // Empties all six values.
    void clear();
    // The draft's checkout (CheckoutService), then the draft is cleared. On a
    // failure the draft stays, and a retry does not write the subscription
    // again for the same plan and date, nor add a second plan line. A second
    // call while one runs is refused. A checkout whose draft is dropped or
    // replaced meanwhile stops before its first write, or, once it has
    // written, still posts the sale and leaves the new draft as it is.
    QCoro::Task<void> checkout();
    bool isCheckingOut() const { return _checkingOut; }

    // None without a draft or plan; the cached plan when set; else read and kept.
    QCoro::Task<std::optional<Plan>> getAssociatedPlan();
    // The draft's own lists, edited in place; an empty scratch list without a draft.
    QList<SaleInstallment> &getInstallments();
    QList<Product> &getProductsList();

    // Cart operations: the total stays the sum of the products plus the plan.
    // setCoursePlan, removeCoursePlan, addProduct and removeProduct throw
    // without a draft.
    void setCoursePlan(const Plan &plan);
    void removeCoursePlan();
    void addProduct(const Product &product);
    // Removes the first equal product; nothing when there is none.
    void removeProduct(const Product &product);
    // Gives every line of that product id the price; the draft becomes a new
    // sale with a new products list.
    void updateProduct(const Product &product, double price);
    // Empties the products and the plan; the chosen expiry and badge stay.
    void clearCart();

    void setCustomPlanExpiration(const DateTime &expiration);
    // Without a notification.
    void setNote(const QString &note);
    void setPaymentMethod(PaymentMethod method);
    void setCompleted(bool completed);
    // When turned on, completed follows the instalments; turned off it stays.
    void setInstallmentsEnabled(bool enabled);
    void syncInstallmentsStatus();

signals:
    void changed();

private:
    class CheckoutDraft;

    QCoro::Task<void> _runCheckout(quint64 draft);
    Sale &_requireDraft();
    void _reset();

    std::unique_ptr<Repositories> _repositories;
    const Clock &_clock;

    std::optional<Sale> _sale;
    std::optional<Subscription> _subscription;
    std::optional<User> _user;
    std::optional<QString> _badgeCode;
    std::optional<Plan> _plan;
    std::optional<DateTime> _customPlanExpiration;

    // Changes with every new or cleared draft; answers for an older one are dropped.
    quint64 _draft = 0;
    bool _checkingOut = false;
    // What the last checkout of this draft wrote to the subscription.
    std::optional<CheckoutService::Written> _written;
    QList<SaleInstallment> _scratchInstallments;
    QList<Product> _scratchProducts;
};

// The program-wide holder, created at first use.
NewSaleProvider &newSaleProvider();

} // namespace velmaro
