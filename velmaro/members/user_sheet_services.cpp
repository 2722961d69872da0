#include "velmaro/members/user_sheet_services.h"

#include "velmaro/frame/open_file_dialog.h"
#include "velmaro/frame/path_opener.h"
#include "velmaro/shared/new_sale_provider.h"
#include "velmaro/shared/page_openings.h"
#include "velmaro/shared/users_list_provider.h"
#include "velmaro_core/util/clock.h"

namespace velmaro {

namespace {
// The new-sale wizard at its cart, on the draft the tab has just made.
QCoro::Task<void> openSaleWizard(NewSaleProvider *draft, QWidget *context) {
    if (const auto &open = pageOpenings().saleWizard) co_await open(context, *draft);
}
} // namespace

UserSheetServices UserSheetServices::program() { return program(UserSheetServices{}); }

UserSheetServices UserSheetServices::program(UserSheetServices given) {
    UserSheetServices out = std::move(given);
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
