#include "velmaro/shared/open_user_sheet.h"

#include "velmaro/shared/page_openings.h"

namespace velmaro {

QCoro::Task<bool> openUserSheet(QWidget *context, std::shared_ptr<User> member) {
    const auto &open = pageOpenings().userSheet;
    if (!open) co_return false;
    co_await open(context, std::move(member));
    co_return true;
}

} // namespace velmaro
