/*
 * Tests NewSaleProvider, the draft of a sale, against the fake backend behind
 * FakeSaleRepositories, with a fixed clock so every sale and expiry is measured from the same
 * instant. A test starts a draft with create, edits its cart, plan and payment choices, then runs
 * checkout. The test then reads the outcome from the provider's getters and from what the backend
 * recorded: calls, posted sales and updated subscriptions. Gates hold one backend call open, so a
 * second checkout or a new draft can happen while a task is suspended. Names in failing make
 * chosen calls throw. runTask drives a task to its end and rethrows its failure.
 */
#include "tests/sales/fake_sale_repositories.h"
#include "tests/support/async.h"
#include "velmaro_core/util/clock.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sales_test;
using testsupport::Gate;
using testsupport::runTask;
using namespace testsupport::sale;

namespace {

// The only time the clock returns, so a sale's date and a plan's new expiry can be compared with
// exact values such as now.addDays(30).
const DateTime now = DateTime::fromLocal(2025, 5, 10, 10, 0);
constexpr qint64 day = 24 * 60 * 60;

class NewSaleTest : public ::testing::Test {
protected:
    // Shared with the repositories, so the test sets answers and reads recorded calls on the same
    // object the provider talks to.
    std::shared_ptr<Backend> backend = std::make_shared<Backend>();
    FixedClock clock{now};
    // Members initialise in declaration order, so backend and clock exist before the provider
    // takes them.
    NewSaleProvider provider{std::make_unique<FakeSaleRepositories>(backend), clock};
    int notifications = 0;

    void SetUp() override {
        // Counts every changed signal for the test's whole life; a test that measures its own
        // steps resets it first.
        QObject::connect(&provider, &NewSaleProvider::changed, [this] { ++notifications; });
        // The fake's getUser returns this user whatever id it is asked for, so any member's draft
        // reads Giulia unless a test replaces backend->user.
        User u;
        u.id = 7;
        u.name = QStringLiteral("Giulia");
        backend->user = u;
    }

    // A draft for member 7, the backend's calls so far forgotten.
    void startDraft() {
        User m;
        m.id = 7;
        // runTask runs create to its end, so the member and subscription reads have happened.
        // Clearing calls afterwards lets each test assert only on the calls its own steps make.
        runTask(provider.create(m));
        backend->calls.clear();
    }

    // The checkout's failure text, empty when it succeeded.
    QString checkout() {
        // Checkout failures arrive as exceptions; turning them into text lets a test compare with
        // an empty QString for success and still see the message on failure.
        try {
            runTask(provider.checkout());
        } catch (const std::exception &e) {
            return errorText(e);
        }
        return {};
    }
};

// ---- checkout ------------------------------------------------------------
// The rule itself is the checkout service's; here, what the draft does with it.

TEST_F(NewSaleTest, ACheckoutClearsTheDraftOnlyOnceItIsPosted) {
    // A subscription ending now, so a 30-day plan moves the expiry to now plus 30 days.
    backend->subscription = subscriptionExpiring(now);
    startDraft();
    provider.addProduct(product(5, "Acqua", 1.5));
    provider.setCoursePlan(plan(3, "Mensile", 30, 50));
    // The checkout's calls run getSubscription, updateSubscription, insertSale, so failing
    // insertSale makes the first checkout fail after the subscription was already written.
    backend->failing = {"insertSale"};
    EXPECT_FALSE(checkout().isEmpty());
    // Nothing undone, nothing lost: the draft is as the desk left it, and it
    // holds the subscription written.
    ASSERT_TRUE(provider.sale());
    EXPECT_EQ(lines(*provider.sale()), QStringList({"Acqua"}));
    // 1.5 for the water plus 50 for the plan gives 51.5, while the lines above hold only Acqua:
    // the plan counts in the total but is not a product line of the draft.
    EXPECT_EQ(provider.sale()->total, 51.5);
    EXPECT_EQ(provider.subscription()->expiration, now.addDays(30));

    backend->failing.clear();
    EXPECT_EQ(checkout(), QString());
    // The draft kept what its first checkout wrote: no second move of the expiry.
    EXPECT_EQ(backend->updatedSubscriptions.size(), 1);
    ASSERT_EQ(backend->postedSales.size(), 1);
    EXPECT_EQ(lines(backend->postedSales[0]), QStringList({"Acqua", "Mensile"}));
    EXPECT_EQ(backend->postedSales[0].date, now);
    // Only after the sale is posted are the draft, its plan and its subscription all gone.
    EXPECT_FALSE(provider.sale() || provider.plan() || provider.subscription());
}

TEST_F(NewSaleTest, AnotherDraftForgetsWhatTheLastCheckoutWrote) {
    backend->subscription = subscriptionExpiring(now);
    startDraft();
    provider.setCoursePlan(plan(3, "Mensile", 30, 50));
    backend->failing = {"insertSale"};
    EXPECT_FALSE(checkout().isEmpty());

    backend->failing.clear();
    startDraft();
    provider.setCoursePlan(plan(3, "Mensile", 30, 50));
    EXPECT_EQ(checkout(), QString());
    EXPECT_EQ(names(backend->calls),
              QStringList({"getSubscription", "updateSubscription", "insertSale"}));
    // The new draft rereads the subscription, already moved to now plus 30 by the failed checkout,
    // and adds 30 more: now plus 60.
    EXPECT_EQ(backend->subscription->expiration, now.addDays(60));
}

TEST_F(NewSaleTest, ASecondCheckoutWhileOneRunsIsRefused) {
    backend->subscription = subscriptionExpiring(now);
    startDraft();
    provider.setCoursePlan(plan(3, "Mensile", 30, 50));
    auto gate = Gate::make();
    // Holding insertSale keeps the first checkout suspended mid-flight, still marked as checking
    // out.
    backend->gates["insertSale"] = gate;

    auto first = provider.checkout();
    EXPECT_TRUE(provider.isCheckingOut());
    // Refused while the first is held; once the gate opens the first finishes alone, giving
    // exactly one sale and one subscription update.
    EXPECT_THROW(runTask(provider.checkout()), Exception);
    gate->open();
    runTask(std::move(first));

    EXPECT_EQ(backend->postedSales.size(), 1);
    EXPECT_EQ(backend->updatedSubscriptions.size(), 1);
    EXPECT_FALSE(provider.isCheckingOut());
}

TEST_F(NewSaleTest, ADraftReplacedDuringTheCheckoutIsNotPosted) {
    backend->subscription = subscriptionExpiring(now);
    startDraft();
    provider.setCoursePlan(plan(3, "Mensile", 30, 50));
    auto gate = Gate::make();
    // The checkout stops at its first call. create for member 8 then replaces the draft, and when
    // the gate opens the checkout throws without writing anything.
    backend->gates["getSubscription"] = gate;
    auto running = provider.checkout();

    backend->gates.clear();
    User other;
    other.id = 8;
    runTask(provider.create(other));
    gate->open();
    EXPECT_THROW(runTask(std::move(running)), Exception);
    EXPECT_TRUE(backend->postedSales.isEmpty());
    EXPECT_TRUE(backend->updatedSubscriptions.isEmpty());
    ASSERT_TRUE(provider.sale());
    EXPECT_EQ(provider.sale()->userId, 8);
}

TEST_F(NewSaleTest, CheckoutWithoutADraftDoesNothing) {
    // With no draft the checkout succeeds as a no-op and makes no backend call at all.
    EXPECT_EQ(checkout(), QString());
    EXPECT_TRUE(backend->calls.isEmpty());
}

// ---- starting a draft -----------------------------------------------------

TEST_F(NewSaleTest, CreateStartsAnEmptyCardSaleAndReadsTheMember) {
    backend->subscription = subscriptionExpiring(now);
    startDraft();
    const Sale &s = *provider.sale();
    EXPECT_EQ(s.userId, 7);
    EXPECT_EQ(s.date, now);
    EXPECT_EQ(s.paymentMethod, PaymentMethod::card);
    EXPECT_EQ(s.total, 0.0);
    EXPECT_EQ(s.completed, 0);
    EXPECT_TRUE(s.products.isEmpty() && s.installments.isEmpty() && !s.planId && !s.note);
    EXPECT_EQ(provider.user()->name, "Giulia");
    EXPECT_EQ(provider.subscription()->id, 90);
}

TEST_F(NewSaleTest, AnotherMembersDraftForgetsEverythingEvenWhenItsReadsFail) {
    backend->subscription = subscriptionExpiring(now);
    startDraft();
    provider.setCoursePlan(plan(3, "Mensile", 30, 50));
    provider.setBadgeCode(QStringLiteral("B-9"));
    provider.setCustomPlanExpiration(now.addDays(60));

    // Both reads for the new member fail, so create throws. The draft is still replaced by member
    // 8's empty sale, and every choice of the earlier draft is gone.
    backend->failing = {"getSubscription", "getUser"};
    User other;
    other.id = 8;
    EXPECT_THROW(runTask(provider.create(other)), Exception);
    ASSERT_TRUE(provider.sale());
    EXPECT_EQ(provider.sale()->userId, 8);
    EXPECT_FALSE(provider.plan() || provider.badgeCode() || provider.customPlanExpiration() ||
                 provider.subscription() || provider.user());
    EXPECT_EQ(provider.sale()->total, 0.0);
}

TEST_F(NewSaleTest, AnswersForAnEarlierDraftAreDropped) {
    auto gate = Gate::make();
    // The first create is held at its subscription read while a second create for member 8 runs to
    // the end.
    backend->gates["getSubscription"] = gate;
    backend->subscription = subscriptionExpiring(now);
    User first;
    first.id = 7;
    auto slow = provider.create(first);

    backend->gates.clear();
    backend->subscription.reset();
    User u8;
    u8.id = 8;
    u8.name = QStringLiteral("Marco");
    backend->user = u8;
    User second;
    second.id = 8;
    runTask(provider.create(second));

    // The backend is changed before the held read resumes: if the slow draft's answers were
    // applied, the name would read Giulia and a subscription would appear.
    backend->user->name = QStringLiteral("Giulia");
    backend->subscription = subscriptionExpiring(now);
    gate->open();
    runTask(std::move(slow));
    EXPECT_EQ(provider.sale()->userId, 8);
    EXPECT_EQ(provider.user()->name, "Marco");
    EXPECT_FALSE(provider.subscription());
}

TEST_F(NewSaleTest, AFailedSubscriptionReadStillReadsTheMember) {
    backend->failing = {"getSubscription"};
    // startDraft does not catch, so this also checks that create finishes without throwing when
    // only the subscription read fails.
    startDraft();
    EXPECT_FALSE(provider.subscription());
    EXPECT_EQ(provider.user()->name, "Giulia");
}

// ---- the cart -------------------------------------------------------------

TEST_F(NewSaleTest, CartOperationsNeedADraft) {
    // Each edit of the cart throws without a draft, and none of them creates one; the readers then
    // give empty lists instead of throwing.
    EXPECT_THROW(provider.addProduct(product(1, "Acqua", 1)), Exception);
    EXPECT_THROW(provider.removeProduct(product(1, "Acqua", 1)), Exception);
    EXPECT_THROW(provider.setCoursePlan(plan(3, "Mensile", 30, 50)), Exception);
    EXPECT_THROW(provider.removeCoursePlan(), Exception);
    EXPECT_FALSE(provider.sale() || provider.plan());
    EXPECT_TRUE(provider.getProductsList().isEmpty());
    EXPECT_TRUE(provider.getInstallments().isEmpty());
}

// One row of the cart table: the steps run on a fresh draft for member 7, then the product lines,
// the exact total and the plan id the draft must hold.
struct CartCase {
    const char *name;
    std::function<void(NewSaleProvider &)> steps;
    QStringList lines;
    double total;
    std::optional<int> planId;
};

// Lets gtest print a row by its name in failure messages instead of dumping its bytes.
void PrintTo(const CartCase &c, std::ostream *os) { *os << c.name; }

class Cart : public NewSaleTest, public ::testing::WithParamInterface<CartCase> {};

TEST_P(Cart, KeepsTheTotalOfItsLines) {
    const auto c = GetParam();
    startDraft();
    c.steps(provider);
    EXPECT_EQ(lines(*provider.sale()), c.lines);
    EXPECT_EQ(provider.sale()->total, c.total); // exact: no rounding to cents
    EXPECT_EQ(provider.sale()->planId, c.planId);
    EXPECT_EQ(provider.plan().has_value(), c.planId.has_value());
}

const Product water = product(1, "Acqua", 1.5);
const Product bar = product(2, "Barretta", 2.25);

INSTANTIATE_TEST_SUITE_P(Steps, Cart,
                         ::testing::Values(CartCase{"twiceAddedOnceRemoved",
                                                    [](NewSaleProvider &p) {
                                                        // One line remains: removeProduct takes away a
                                                        // single matching line, not every equal one.
                                                        p.addProduct(water);
                                                        p.addProduct(water);
                                                        p.removeProduct(water);
                                                    },
                                                    {"Acqua"},
                                                    1.5,
                                                    std::nullopt},
                                           CartCase{"removingWhatIsNotThereChangesNothing",
                                                    [](NewSaleProvider &p) {
                                                        p.addProduct(water);
                                                        // Removing a product the cart does not hold is
                                                        // ignored, without an exception.
                                                        p.removeProduct(bar);
                                                    },
                                                    {"Acqua"},
                                                    1.5,
                                                    std::nullopt},
                                           CartCase{"exactDoubles",
                                                    [](NewSaleProvider &p) {
                                                        // Three lines of 0.1 must total exactly 0.1 + 0.1 +
                                                        // 0.1 in doubles, which is not 0.3, so the total is
                                                        // summed line by line without rounding.
                                                        for (int i = 0; i < 3; ++i)
                                                            p.addProduct(
                                                                product(9, "Caramella", 0.1));
                                                    },
                                                    {"Caramella", "Caramella", "Caramella"},
                                                    0.1 + 0.1 + 0.1,
                                                    std::nullopt},
                                           CartCase{"aSecondPlanReplacesTheFirst",
                                                    [](NewSaleProvider &p) {
                                                        // The second plan replaces the first rather than
                                                        // adding to it: 1.5 + 120 = 121.5 with plan id 6.
                                                        p.addProduct(water);
                                                        p.setCoursePlan(plan(3, "Mensile", 30, 50));
                                                        p.setCoursePlan(
                                                            plan(6, "Trimestrale", 90, 120));
                                                    },
                                                    {"Acqua"},
                                                    1.5 - 0 + 50 - 50 + 120,
                                                    6},
                                           CartCase{"removingThePlan",
                                                    [](NewSaleProvider &p) {
                                                        // Removing the plan takes its 50 out again, leaving
                                                        // 1.5 and no plan id.
                                                        p.addProduct(water);
                                                        p.setCoursePlan(plan(3, "Mensile", 30, 50));
                                                        p.removeCoursePlan();
                                                    },
                                                    {"Acqua"},
                                                    1.5 + 50 - 50,
                                                    std::nullopt},
                                           CartCase{"priceOfEveryLineOfAProduct",
                                                    [](NewSaleProvider &p) {
                                                        // updateProduct reprices every Acqua line, giving
                                                        // 1.0 + 2.25 + 1.0 + 50 = 54.25.
                                                        p.addProduct(water);
                                                        p.addProduct(bar);
                                                        p.addProduct(water);
                                                        p.setCoursePlan(plan(3, "Mensile", 30, 50));
                                                        p.updateProduct(water, 1.0);
                                                    },
                                                    {"Acqua", "Barretta", "Acqua"},
                                                    1.0 + 2.25 + 1.0 + 50,
                                                    3},
                                           CartCase{"clearCart",
                                                    [](NewSaleProvider &p) {
                                                        // clearCart empties both the products and the plan,
                                                        // so the total returns to 0.
                                                        p.addProduct(water);
                                                        p.setCoursePlan(plan(3, "Mensile", 30, 50));
                                                        p.clearCart();
                                                    },
                                                    {},
                                                    0.0,
                                                    std::nullopt}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(NewSaleTest, UpdateProductMakesTheDraftAnotherSale) {
    startDraft();
    provider.addProduct(water);
    // A copy of the draft's sale, compared by value before and after the price change.
    const Sale before = *provider.sale();
    EXPECT_EQ(*provider.sale(), before);
    provider.updateProduct(water, 1.0);
    EXPECT_FALSE(*provider.sale() == before);
    // The copy still holds 1.5 after updateProduct, so repricing changed the draft's own lines and
    // not ones shared with the copy.
    EXPECT_EQ(before.products[0].price, 1.5); // the old sale's lines are untouched
}

TEST_F(NewSaleTest, ClearCartKeepsTheChoicesClearForgetsThem) {
    startDraft();
    provider.setCoursePlan(plan(3, "Mensile", 30, 50));
    provider.setBadgeCode(QStringLiteral("B-17"));
    provider.setCustomPlanExpiration(now.addDays(45));
    // Only the cart goes; the badge and the custom expiry stay until clear, which also forgets the
    // member and the subscription.
    provider.clearCart();
    EXPECT_EQ(provider.badgeCode(), QStringLiteral("B-17"));
    EXPECT_EQ(provider.customPlanExpiration(), now.addDays(45));
    provider.clear();
    EXPECT_FALSE(provider.sale() || provider.badgeCode() || provider.customPlanExpiration() ||
                 provider.user() || provider.subscription());
}

TEST_F(NewSaleTest, NoteDoesNotNotifyPaymentChoicesDo) {
    startDraft();
    notifications = 0;
    // Writing the note emits no changed signal, while each payment choice below emits exactly one,
    // giving 2.
    provider.setNote(QStringLiteral("Pagato alla reception"));
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(provider.sale()->note, QStringLiteral("Pagato alla reception"));
    provider.setPaymentMethod(PaymentMethod::bankTransfer);
    provider.setCompleted(true);
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(provider.sale()->paymentMethod, PaymentMethod::bankTransfer);
    EXPECT_EQ(provider.sale()->completed, 1);
}

TEST_F(NewSaleTest, InstalmentsDecideCompletedOnlyWhileEnabled) {
    startDraft();
    provider.addProduct(product(1, "Quota", 100));
    // A reference into the draft, so the edits below change the draft's own installments without a
    // setter.
    auto &installments = provider.getInstallments();
    // Two installments that split 100; only the first is marked paid.
    installments = SaleInstallment::generateSplit(2, now, 100);
    installments[0].completed = 1;

    provider.setInstallmentsEnabled(true);
    // One of two paid gives 2; with both paid, syncInstallmentsStatus sets 1.
    EXPECT_EQ(provider.sale()->completed, 2); // partly paid
    installments[1].completed = 1;
    provider.syncInstallmentsStatus();
    EXPECT_EQ(provider.sale()->completed, 1);

    installments[1].completed = 0;
    // Disabling keeps the installments and leaves completed at 1, even though an installment was
    // just marked unpaid; the checkout then posts them with installmentsEnabled 0.
    provider.setInstallmentsEnabled(false);
    EXPECT_EQ(provider.sale()->installmentsEnabled, 0);
    EXPECT_EQ(provider.sale()->completed, 1); // its last value
    EXPECT_EQ(provider.sale()->installments.size(), 2);

    EXPECT_EQ(checkout(), QString());
    ASSERT_EQ(backend->postedSales.size(), 1);
    EXPECT_EQ(backend->postedSales[0].installments.size(), 2);
    EXPECT_EQ(backend->postedSales[0].installmentsEnabled, 0);
}

TEST_F(NewSaleTest, APlanIsReadOnceForTheCart) {
    backend->plans[3] = plan(3, "Mensile", 30, 50);
    startDraft();
    // Before a plan is set the answer is empty, although the backend holds plan 3.
    EXPECT_FALSE(runTask(provider.getAssociatedPlan()));
    provider.setCoursePlan(plan(3, "Mensile", 30, 50));
    EXPECT_EQ(runTask(provider.getAssociatedPlan())->name, "Mensile");
    // Neither answer reached the backend: both the empty one and Mensile come from the draft's own
    // plan.
    EXPECT_TRUE(backend->calls.isEmpty()); // the cart's plan serves
}

} // namespace
