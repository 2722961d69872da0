#include "tests/support/qt_print.h"
#include "velmaro/sales/sale_filter.h"
#include "velmaro/sales/sale_lines_card.h"
#include "velmaro/sales/sales_figures.h"

#include <gtest/gtest.h>

using namespace velmaro;

namespace {

Product line(const char *name, double price, std::optional<int> id = std::nullopt) {
    return Product{.id = id, .name = QString::fromUtf8(name), .price = price};
}

Sale sale(double total, QList<Product> products = {}) {
    Sale s;
    s.total = total;
    s.products = std::move(products);
    return s;
}

TEST(SaleFilterTest, LabelsTextsAndTheStateAskedFor) {
    const struct {
        SaleFilter filter;
        const char *label, *text;
        std::optional<int> completed;
    } cases[] = {
        {SaleFilter::all, "Tutte", "SaleFilter.all", std::nullopt},
        {SaleFilter::completed, "Saldate", "SaleFilter.completed", 1},
        {SaleFilter::incomplete, "In sospeso", "SaleFilter.incomplete", 0},
        {SaleFilter::partial, "Saldate in parte", "SaleFilter.partial", 2},
    };
    ASSERT_EQ(enumValues<SaleFilter>().size(), std::size(cases));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(saleFilterLabel(c.filter), QString::fromUtf8(c.label));
        EXPECT_EQ(toString(c.filter), QString::fromUtf8(c.text));
        EXPECT_EQ(saleFilterCompleted(c.filter), c.completed);
    }
}

TEST(SalesFiguresTest, RevenueAddsWholeCents) {
    // Ten totals of 0.10 add up to 1.00 exactly, not to 0.9999999999999999.
    QList<Sale> dimes(10, sale(0.1));
    EXPECT_EQ(SalesFigures::revenueCents(dimes), 100);
    EXPECT_EQ(SalesFigures::revenueCents({sale(0.30000000000000004), sale(19.99)}), 2029);
    EXPECT_EQ(SalesFigures::revenueCents({}), 0);
}

TEST(SalesFiguresTest, PendingCountsFullTotalsOfBothKinds) {
    // A pending sale of 100 and a partly paid one of 50 with 30 paid.
    Sale partly = sale(50);
    partly.installments = {SaleInstallment{.total = 30, .completed = 1},
                           SaleInstallment{.total = 20, .completed = 0}};
    const auto figures = SalesFigures::pending({sale(100)}, {partly});
    EXPECT_EQ(figures.count, 2);
    EXPECT_EQ(figures.totalCents, 15000);
    EXPECT_EQ(SalesFigures::pending({}, {}).count, 0);
}

TEST(SalesFiguresTest, TopProductCountsLinesAndKeepsTheFirstOnATie) {
    const struct {
        const char *name;
        QList<Sale> sales;
        const char *top;
    } cases[] = {
        {"tie goes to the name met first",
         {sale(0, {line("X", 1)}), sale(0, {line("Y", 1)}), sale(0, {line("Y", 1)}),
          sale(0, {line("X", 1)})},
         "X"},
        {"a later name needs strictly more",
         {sale(0, {line("X", 1), line("Y", 1)}), sale(0, {line("Y", 1)})},
         "Y"},
        {"each line of a sale counts",
         {sale(0, {line("Acqua", 1), line("Acqua", 1)}), sale(0, {line("Mensile", 50)})},
         "Acqua"},
        {"a sold plan's line counts like a product",
         {sale(0, {line("Mensile", 50, 0)}), sale(0, {line("Mensile", 50, 0), line("Acqua", 1)})},
         "Mensile"},
        {"no lines at all", {sale(10)}, "-"},
        {"no sales", {}, "-"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SalesFigures::topProductName(c.sales), QString::fromUtf8(c.top));
    }
}

Plan plan(const char *name, double price) {
    return Plan{.id = 4, .name = QString::fromUtf8(name), .price = price, .validityDays = 30};
}

QStringList describe(const SoldLines &lines) {
    QStringList out;
    if (lines.plan)
        out << QStringLiteral("plan %1 %2").arg(lines.plan->name).arg(lines.plan->priceCents);
    for (const auto &g : lines.groups)
        out << QStringLiteral("%1 %2x%3").arg(g.name).arg(g.priceCents).arg(g.count);
    out << QStringLiteral("total %1").arg(lines.totalCents());
    return out;
}

TEST(SoldLinesTest, ASavedSaleShowsItsPlanAtTheSoldPriceAndGroupsTheRest) {
    // The plan costs 320 today and was sold at 300; a product named alike
    // was sold twice at 1 and then 1.5.
    const QList<Product> products{line("Annuale", 300), line("Barretta", 1, 3),
                                  line("Barretta", 1.5, 3)};
    const struct {
        const char *name;
        QList<Product> products;
        std::optional<Plan> plan;
        QStringList shown;
    } cases[] = {
        {"plan found",
         products,
         plan("Annuale", 320),
         {"plan Annuale 30000", "Barretta 150x2", "total 30300"}},
        {"plan still read, not found, or none",
         products,
         std::nullopt,
         {"Annuale 30000x1", "Barretta 150x2", "total 30300"}},
        {"no line bears the plan's name",
         {line("Barretta", 2, 3)},
         plan("Annuale", 320),
         {"plan Annuale 32000", "Barretta 200x1", "total 32200"}},
        // The checkout names a nameless plan's line "Abbonamento": it is the
        // plan's line, not a product of its own as well.
        {"a plan without a name",
         {line("Abbonamento", 40, 0), line("Acqua", 1, 1)},
         plan("", 45),
         {"plan  4000", "Acqua 100x1", "total 4100"}},
        // Only the one line its checkout wrote is the plan's.
        {"two lines bear the plan's name",
         {line("Mensile", 50, 0), line("Mensile", 50, 7)},
         plan("Mensile", 50),
         {"plan Mensile 5000", "Mensile 5000x1", "total 10000"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(SoldLines::ofSale(c.products, c.plan)), c.shown);
    }
}

TEST(SoldLinesTest, ADraftShowsItsPlanAtThePlansPriceAndEveryProduct) {
    const QList<Product> products{line("Acqua", 1, 1), line("Shaker", 8, 2), line("Acqua", 1.2, 1)};
    EXPECT_EQ(describe(SoldLines::ofDraft(products, plan("Mensile", 50))),
              (QStringList{"plan Mensile 5000", "Acqua 120x2", "Shaker 800x1", "total 6040"}));
    EXPECT_EQ(describe(SoldLines::ofDraft({}, std::nullopt)), QStringList{"total 0"});
}

} // namespace
