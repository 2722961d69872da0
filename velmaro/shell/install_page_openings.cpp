#include "velmaro/campaigns/quorra_send_dialog.h"
#include "velmaro/members/user_sheet.h"
#include "velmaro/sales/sale_details_sheet.h"
#include "velmaro/sales/sale_sheet.h"
#include "velmaro/shared/new_sale_provider.h"
#include "velmaro/shared/page_openings.h"

namespace velmaro {

namespace {

QCoro::Task<void> openSaleWizard(QWidget *context, NewSaleProvider &draft) {
    auto *wizard = new SaleSheet(context, SaleSheet::selectProducts, draft);
    co_await wizard->openAndWait();
}

PageOpenings programOpenings() {
    PageOpenings o;
    o.userSheet = [](QWidget *context, std::shared_ptr<User> member) {
        return UserSheet::openFor(context, std::move(member));
    };
    o.saleWizard = openSaleWizard;
    o.saleDetails = [](QWidget *context, std::shared_ptr<Sale> sale) {
        return SaleDetailsSheet::present(context, std::move(sale));
    };
    o.whatsAppSend = [](QWidget *context, QList<User> members, QuorraApiProvider *provider) {
        QuorraSendDialog::openFor(context, std::move(members), provider);
    };
    return o;
}

// Set as the library loads, so that every page opens the real sheets, in the
// program and in a test that builds the page alone.
[[maybe_unused]] const bool installed = [] {
    pageOpenings() = programOpenings();
    return true;
}();

} // namespace

} // namespace velmaro
