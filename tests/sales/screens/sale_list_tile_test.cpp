#include "tests/sales/screens/sales_fixture.h"
#include "tests/support/widgets/contrast.h"
#include "ui_kit/controls/button.h"
#include "ui_kit/overlays/dialog.h"
#include "ui_kit/theme/colors.h"
#include "velmaro/frame/ui_utils.h"
#include "velmaro/sales/sale_details_sheet.h"
#include "velmaro/shared/payment_status_badge.h"
#include "velmaro/shared/sale_list_tile.h"
#include "velmaro_core/local/api_service.h"

using namespace velmaro;
using namespace sales_test;
using testsupport::waitUntil;

namespace {

class SaleListTileTest : public SalesTest {
protected:
    std::shared_ptr<Sale> stored(int id) {
        return std::make_shared<Sale>(local.backend.sales.rows.at(id));
    }
    std::unique_ptr<SaleListTile> tile(int id) {
        auto t = std::make_unique<SaleListTile>(
            stored(id), [this] { ++changes; }, &window);
        t->setGeometry(0, 0, window.width(), SaleListTile::rowHeight);
        t->show();
        return t;
    }
    static void named(SaleListTile &t) {
        ASSERT_TRUE(waitUntil([&] { return !t.isMemberLoading(); }));
    }
    uikit::Button *dialogButton(const QString &text) {
        auto *dialog = qobject_cast<uikit::Dialog *>(topmost());
        if (!dialog) return nullptr;
        for (auto *b : dialog->findChildren<uikit::Button *>())
            if (b->text() == text) return b;
        return nullptr;
    }

    int changes = 0;
};

TEST_F(SaleListTileTest, NamesTheMemberAsTheBackendHasIt) {
    const struct {
        int sale;
        const char *shown;
    } cases[] = {
        {1, "Mario Rossi"},
        {3, "- -"},    // no such member
        {4, "Luca -"}, // no surname
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        auto t = tile(c.sale);
        EXPECT_TRUE(t->isMemberLoading());
        named(*t);
        EXPECT_EQ(t->memberText(), QString::fromUtf8(c.shown));
    }
    ApiService::instance().setPort(testsupport::closedPort());
    auto failing = tile(1);
    named(*failing);
    EXPECT_EQ(failing->memberText(), QStringLiteral("Errore nel caricamento"));
}

TEST_F(SaleListTileTest, BadgesShowStateMethodAndInstalmentsInUse) {
    const struct {
        int sale;
        QStringList badges;
    } cases[] = {
        {1, {"Saldata", "Carta"}},
        {2, {"Saldata in parte", "Contanti", "Rate"}},
        {3, {"In sospeso", "Bonifico"}},
        // Instalments on but none in the list: no "Rate".
        {4, {"Saldata in parte", "Carta"}},
        // Instalments in the list but off: no "Rate" either.
        {5, {"Saldata", "Contanti"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sale);
        auto t = tile(c.sale);
        EXPECT_EQ(t->badgeTexts(), c.badges);
        named(*t);
    }
    EXPECT_EQ(PaymentStatusBadge::label(7), QStringLiteral("In sospeso"));
}

TEST_F(SaleListTileTest, StateBadgesReadInBothThemes) {
    for (const auto &theme : {lightTheme(), darkTheme()}) {
        uikit::Theme::instance().setData(theme);
        for (int completed : {0, 1, 2}) {
            SCOPED_TRACE(completed);
            const QColor page = theme.palette.background;
            const QColor text = PaymentStatusBadge::color(completed);
            // The 10 % fill over the page, as it is painted.
            const QColor fill = uikit::mix(text, page, 0.1);
            EXPECT_GE(testsupport::contrastRatio(text, fill), 4.5);
        }
    }
}

TEST_F(SaleListTileTest, DeletingAsksThenDeletesAndReloads) {
    auto t = tile(3);
    named(*t);
    requests();
    // Closing the question another way deletes nothing.
    click(t->deleteButton());
    ASSERT_TRUE(waitUntil([&] { return dialogButton(QStringLiteral("Elimina")) != nullptr; }));
    topmost()->dismiss();
    testsupport::spin(std::chrono::milliseconds(50));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(requests().filter(QStringLiteral("DELETE")).isEmpty());

    click(t->deleteButton());
    ASSERT_TRUE(waitUntil([&] { return dialogButton(QStringLiteral("Elimina")) != nullptr; }));
    click(dialogButton(QStringLiteral("Elimina")));
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }));
    EXPECT_EQ(requests().filter(QStringLiteral("DELETE")), QStringList{"DELETE /sales/3"});
    EXPECT_FALSE(local.backend.sales.find(3));
    EXPECT_EQ(topmost(), nullptr);
}

TEST_F(SaleListTileTest, AFailedDeletionSaysSoAndKeepsTheRow) {
    auto t = tile(3);
    named(*t);
    // Gone behind the desk's back: the backend answers 404.
    local.backend.sales.rows.erase(3);
    click(t->deleteButton());
    ASSERT_TRUE(waitUntil([&] { return dialogButton(QStringLiteral("Elimina")) != nullptr; }));
    click(dialogButton(QStringLiteral("Elimina")));
    ASSERT_TRUE(waitUntil([&] { return !toasts->titles.isEmpty(); }));
    EXPECT_EQ(toasts->titles.last(), QString::fromUtf8(UiUtils::destructiveTitle));
    EXPECT_TRUE(toasts->descriptions.last().contains(QStringLiteral("Vendita non trovata")));
    // Not reloaded, and the question is still there for a retry or a close.
    EXPECT_EQ(changes, 0);
    ASSERT_TRUE(dialogButton(QStringLiteral("Elimina")));
    EXPECT_FALSE(dialogButton(QStringLiteral("Elimina"))->isLoading());
}

TEST_F(SaleListTileTest, ATapOpensTheDetailsOfTheSameSaleAndClosingReloads) {
    auto t = tile(1);
    named(*t);
    click(t.get(), QPoint(200, SaleListTile::rowHeight / 2));
    auto *sheet = waitForOverlay<SaleDetailsSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->sale(), t->sale());
    EXPECT_EQ(changes, 0);
    sheet->dismiss();
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }));
}

} // namespace
