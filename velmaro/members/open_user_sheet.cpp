#include "velmaro/members/open_user_sheet.h"

namespace velmaro {

QCoro::Task<bool> openUserSheet(QWidget *context, std::shared_ptr<User> member) {
    // There is no member sheet yet: nothing opens.
    Q_UNUSED(context);
    Q_UNUSED(member);
    co_return false;
}

} // namespace velmaro
