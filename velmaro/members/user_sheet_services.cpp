#include "velmaro/members/user_sheet_services.h"

#include "velmaro/members/users_list_provider.h"
#include "velmaro_core/util/clock.h"

namespace velmaro {

UserSheetServices UserSheetServices::resolved() const {
    UserSheetServices out = *this;
    if (!out.users) out.users = &usersListProvider();
    if (!out.clock) out.clock = &Clock::system();
    return out;
}

} // namespace velmaro
