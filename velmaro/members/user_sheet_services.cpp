#include "velmaro/members/user_sheet_services.h"

#include "velmaro/frame/open_file_dialog.h"
#include "velmaro/frame/path_opener.h"
#include "velmaro/members/users_list_provider.h"
#include "velmaro/sales/new_sale_provider.h"
#include "velmaro/sales/sale_sheet.h"
#include "velmaro_core/util/clock.h"

namespace velmaro {

namespace {
// The new-sale wizard at its cart, on the draft the tab has just made.
QCoro::Task<void> openSaleWizard(NewSaleProvider *draft, QWidget *context) {
    auto *wizard = new SaleSheet(context, SaleSheet::selectProducts, *draft);
    co_await wizard->openAndWait();
}
} // namespace

UserSheetServices UserSheetServices::resolved() const {
    UserSheetServices out = *this;
    if (!out.users) out.users = &usersListProvider();
    if (!out.clock) out.clock = &Clock::system();
    if (!out.files) out.files = &OpenFileDialog::system();
    if (!out.opener) out.opener = &PathOpener::system();
    if (!out.newSale) out.newSale = &newSaleProvider();
    if (!out.saleWizard)
        out.saleWizard = [draft = out.newSale](QWidget *context) {
            return openSaleWizard(draft, context);
        };
    return out;
}

} // namespace velmaro
