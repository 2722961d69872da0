#include "velmaro/members/open_user_sheet.h"

#include "velmaro/members/user_sheet.h"

namespace velmaro {

QCoro::Task<bool> openUserSheet(QWidget *context, std::shared_ptr<User> member) {
    co_await UserSheet::openFor(context, std::move(member));
    co_return true;
}

} // namespace velmaro
