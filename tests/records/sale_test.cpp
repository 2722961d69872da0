#include "velmaro_core/models/plan.h"
#include "velmaro_core/models/product.h"
#include "velmaro_core/models/sale.h"

#include "tests/records/record_test_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

using namespace velmaro;
using testsupport::compact;
using testsupport::failureOf;
using testsupport::parseJson;
using testsupport::roundTrip;

namespace {

struct RoundTripCase {
    const char *what;
    std::string (*trip)(const Json &);
    const char *in;
    const char *out;
};

void PrintTo(const RoundTripCase &c, std::ostream *os) { *os << c.what; }

class SaleRecordsJson : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(SaleRecordsJson, RoundTrips) {
    const auto &c = GetParam();
    EXPECT_EQ(c.trip(parseJson(c.in)), compact(c.out));
}

INSTANTIATE_TEST_SUITE_P(
    Records, SaleRecordsJson,
    ::testing::Values(
        RoundTripCase{"plan", roundTrip<Plan>,
                      R"({"id":3,"courseId":4,"name":"Mensile","description":"30 giorni",
                          "price":50,"validityDays":30})",
                      R"({"id":3,"courseId":4,"name":"Mensile","description":"30 giorni",
                          "price":50.0,"validityDays":30})"},
        RoundTripCase{"plan_without_id_price_as_text", roundTrip<Plan>,
                      R"({"validityDays":90,"price":"120.5","description":"","name":"Trimestrale",
                          "courseId":4,"unknown":true})",
                      R"({"courseId":4,"name":"Trimestrale","description":"","price":120.5,
                          "validityDays":90})"},
        RoundTripCase{"product", roundTrip<Product>,
                      R"({"id":8,"name":"Acqua","description":"0,5 l","price":" 1.20 "})",
                      R"({"id":8,"name":"Acqua","description":"0,5 l","price":1.2})"},
        RoundTripCase{"product_without_id_and_description", roundTrip<Product>,
                      R"({"name":"Barretta","price":2.5})",
                      R"({"name":"Barretta","description":null,"price":2.5})"},
        RoundTripCase{"installment", roundTrip<SaleInstallment>,
                      R"({"id":1,"total":"33.34","expiration":"2024-05-01","note":"Bonifico",
                          "completed":1})",
                      R"({"id":1,"total":33.34,"expiration":"2024-05-01T00:00:00.000",
                          "note":"Bonifico","completed":1})"},
        RoundTripCase{"sale", roundTrip<Sale>,
                      R"({"id":21,"date":"2024-04-02T10:15:00.000Z","userId":7,
                          "products":[{"id":8,"name":"Acqua","description":null,"price":1.2}],
                          "planId":3,"total":51.2,"paymentMethod":"bankTransfer","completed":2,
                          "note":"Prima rata","installmentsEnabled":1,
                          "installments":[{"total":25.6,"expiration":"2024-05-02",
                                           "note":null,"completed":1}]})",
                      R"({"id":21,"date":"2024-04-02T10:15:00.000Z","completed":2,"userId":7,
                          "note":"Prima rata",
                          "products":[{"id":8,"name":"Acqua","description":null,"price":1.2}],
                          "planId":3,"total":51.2,"paymentMethod":"bankTransfer",
                          "installments":[{"total":25.6,"expiration":"2024-05-02T00:00:00.000",
                                           "note":null,"completed":1}],
                          "installmentsEnabled":1})"},
        RoundTripCase{"sale_minimal_unknown_method_is_cash", roundTrip<Sale>,
                      R"({"date":"2024-04-02","userId":7,"total":"0","paymentMethod":"satispay",
                          "completed":0,"products":null})",
                      R"({"date":"2024-04-02T00:00:00.000","completed":0,"userId":7,"note":null,
                          "products":[],"planId":null,"total":0.0,"paymentMethod":"cash",
                          "installments":[],"installmentsEnabled":0})"}));

TEST(SaleRecordsJson, ReadFailures) {
    struct Case {
        std::function<void()> read;
        const char *message;
    } cases[] = {
        {[] {
             Plan::fromJson(parseJson(R"({"courseId":1,"name":"A","description":"B",
                                           "price":"dieci","validityDays":30})"));
         },
         "Key \"price\": expected a decimal number, found \"dieci\""},
        {[] {
             Plan::fromJson(parseJson(R"({"courseId":1,"name":"A","description":"B",
                                           "price":true,"validityDays":30})"));
         },
         "Key \"price\": expected double, found bool"},
        {[] {
             Plan::fromJson(parseJson(R"({"courseId":1,"name":"A","price":1,
                                           "validityDays":30})"));
         },
         "Missing required key \"description\""},
        {[] { Product::fromJson(parseJson(R"({"name":"A","price":"NaN"})")); },
         "Key \"price\": expected a decimal number, found \"NaN\""},
        {[] {
             Sale::fromJson(parseJson(R"({"date":"2024-04-02","userId":7,"total":1,
                                           "completed":0})"));
         },
         "Missing required key \"paymentMethod\""},
        {[] {
             Sale::fromJson(parseJson(R"({"date":"2024-04-02","userId":7,"total":"1,50",
                                           "paymentMethod":"cash","completed":0})"));
         },
         "Key \"total\": expected a decimal number, found \"1,50\""},
        {[] {
             Sale::fromJson(parseJson(R"({"date":"02/04/2024","userId":7,"total":1,
                                           "paymentMethod":"cash","completed":0})"));
         },
         "Invalid date format 02/04/2024"},
        {[] { SaleInstallment::fromJson(parseJson(R"({"total":1,"expiration":"2024-05-01"})")); },
         "Missing required key \"completed\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failureOf(c.read), c.message);
}

struct SplitCase {
    const char *what;
    int count;
    double total;
    std::vector<double> amounts;
};

void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.what; }

class GenerateSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(GenerateSplit, AddsUpToTheTotalInWholeCents) {
    const auto &c = GetParam();
    const auto start = DateTime::fromLocal(2024, 3, 15, 18, 45);
    const auto list = SaleInstallment::generateSplit(c.count, start, c.total);
    ASSERT_EQ(list.size(), qsizetype(c.amounts.size()));
    qint64 cents = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].total, c.amounts[size_t(i)]) << "instalment " << i;
        EXPECT_FALSE(list[i].id || list[i].note);
        EXPECT_EQ(list[i].completed, 0);
        cents += std::llround(list[i].total * 100);
    }
    if (!list.isEmpty()) {
        EXPECT_EQ(cents, std::llround(c.total * 100));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Totals, GenerateSplit,
    ::testing::Values(
        SplitCase{"none", 0, 100, {}}, SplitCase{"negative_count", -2, 100, {}},
        SplitCase{"one", 1, 50, {50}}, SplitCase{"four_of_ten", 4, 10, {2.5, 2.5, 2.5, 2.5}},
        SplitCase{"cents_in_two", 2, 0.58, {0.29, 0.29}},
        SplitCase{"hundred_in_three", 3, 100, {33.33, 33.33, 33.34}},
        SplitCase{"one_cent_in_three", 3, 0.01, {0, 0, 0.01}},
        // three products at 0.10 add up to 0.30000000000000004
        SplitCase{"sum_of_doubles", 3, 0.1 + 0.1 + 0.1, {0.1, 0.1, 0.1}},
        SplitCase{
            "awkward_total", 7, 1234.56, {176.36, 176.36, 176.36, 176.36, 176.36, 176.36, 176.4}}));

TEST(GenerateSplit, DueMonthlyAtMidnightCarryingPastTheMonthEnd) {
    struct Case {
        DateTime start;
        std::vector<const char *> due;
    } cases[] = {
        {DateTime::fromLocal(2024, 3, 15, 18, 45),
         {"2024-04-15T00:00:00.000", "2024-05-15T00:00:00.000"}},
        // 31 February and 31 April run into March and May.
        {DateTime::fromLocal(2024, 1, 31),
         {"2024-03-02T00:00:00.000", "2024-03-31T00:00:00.000", "2024-05-01T00:00:00.000"}},
        {DateTime::fromLocal(2023, 1, 31), {"2023-03-03T00:00:00.000"}},
        {DateTime::fromLocal(2023, 11, 30),
         {"2023-12-30T00:00:00.000", "2024-01-30T00:00:00.000", "2024-03-01T00:00:00.000"}},
    };
    for (const auto &c : cases) {
        const auto list = SaleInstallment::generateSplit(int(c.due.size()), c.start, 90);
        ASSERT_EQ(list.size(), qsizetype(c.due.size()));
        for (size_t i = 0; i < c.due.size(); ++i)
            EXPECT_EQ(list[qsizetype(i)].expiration.toIso8601().toStdString(), c.due[i])
                << c.start.toIso8601().toStdString() << " instalment " << i;
    }
}

TEST(ComputeStatus, PaymentStateOfTheInstalments) {
    struct Case {
        std::vector<int> completed;
        int status;
    } cases[] = {{{}, 0},        {{0}, 0},    {{0, 0}, 0},   {{1}, 1},
                 {{1, 1, 1}, 1}, {{1, 0}, 2}, {{0, 0, 1}, 2}};
    for (const auto &c : cases) {
        QList<SaleInstallment> list;
        for (int done : c.completed)
            list.push_back(SaleInstallment{.completed = done});
        EXPECT_EQ(SaleInstallment::computeStatus(list), c.status) << list.size() << " instalments";
    }
}

// Each change of one compared field must make the value different.
template <typename T>
void expectEachChangeDiffers(const T &base, const std::vector<void (*)(T &)> &changes) {
    T same = base;
    EXPECT_EQ(same, base);
    EXPECT_EQ(std::hash<T>{}(same), std::hash<T>{}(base));
    for (size_t i = 0; i < changes.size(); ++i) {
        T other = base;
        changes[i](other);
        EXPECT_NE(other, base) << "change " << i;
    }
}

TEST(ValueEquality, PlansProductsAndInstalmentsCompareEveryField) {
    expectEachChangeDiffers<Plan>(
        Plan{.id = 1,
             .name = "Mensile",
             .description = "",
             .price = 50,
             .validityDays = 30,
             .courseId = 2},
        {[](Plan &p) { p.id.reset(); }, [](Plan &p) { p.name = "Annuale"; },
         [](Plan &p) { p.description = "x"; }, [](Plan &p) { p.price = 50.01; },
         [](Plan &p) { p.validityDays = 31; }, [](Plan &p) { p.courseId = 3; }});
    expectEachChangeDiffers<Product>(
        Product{.id = 1, .name = "Acqua", .description = std::nullopt, .price = 1},
        {[](Product &p) { p.id = 2; }, [](Product &p) { p.name = "acqua"; },
         [](Product &p) { p.description = ""; }, [](Product &p) { p.price = 1.5; }});
    expectEachChangeDiffers<SaleInstallment>(
        SaleInstallment{.id = 1,
                        .total = 10,
                        .expiration = DateTime::fromLocal(2024, 5, 1),
                        .note = "a",
                        .completed = 0},
        {[](SaleInstallment &s) { s.id.reset(); }, [](SaleInstallment &s) { s.total = 10.5; },
         [](SaleInstallment &s) { s.expiration = s.expiration.toUtc(); },
         [](SaleInstallment &s) { s.note.reset(); }, [](SaleInstallment &s) { s.completed = 1; }});
}

class SaleEquality : public ::testing::Test {
protected:
    Sale base = Sale::fromJson(parseJson(
        R"({"id":5,"date":"2024-04-02T10:15:00","userId":7,"planId":3,"total":51.2,
            "paymentMethod":"card","completed":0,"installmentsEnabled":1,
            "products":[{"name":"Acqua","price":1.2}],
            "installments":[{"total":51.2,"expiration":"2024-05-02","completed":0}]})"));
};

TEST_F(SaleEquality, NoteAndCompletedDoNotCount) {
    Sale copy = base;
    copy.note = QStringLiteral("pagata");
    copy.completed = 1;
    EXPECT_EQ(copy, base);
    EXPECT_EQ(std::hash<Sale>{}(copy), std::hash<Sale>{}(base));
    EXPECT_EQ(std::unordered_set<Sale>({base, copy}).size(), 1u);
}

TEST_F(SaleEquality, ScalarFieldsCount) {
    expectEachChangeDiffers<Sale>(
        base,
        {[](Sale &s) { s.id.reset(); }, [](Sale &s) { s.date = s.date.toUtc(); },
         [](Sale &s) { s.userId = 8; }, [](Sale &s) { s.planId.reset(); },
         [](Sale &s) { s.total = 51.25; }, [](Sale &s) { s.paymentMethod = PaymentMethod::cash; },
         [](Sale &s) { s.installmentsEnabled = 0; }});
}

TEST_F(SaleEquality, ListsCompareAsTheSameListsNotTheirContents) {
    // A sale read again holds lists with the same contents, yet other lists.
    const Sale readAgain = Sale::fromJson(base.toJson());
    EXPECT_NE(readAgain, base);

    Sale changed = base;
    changed.products.push_back(Product{.name = "Barretta", .price = 2});
    EXPECT_NE(changed, base);

    Sale rebuilt = base; // a new list holding the same entries
    rebuilt.installments =
        QList<SaleInstallment>(base.installments.begin(), base.installments.end());
    EXPECT_NE(rebuilt, base);

    Sale sharing = readAgain;
    sharing.products = base.products;
    sharing.installments = base.installments;
    EXPECT_EQ(sharing, base);
}

} // namespace
