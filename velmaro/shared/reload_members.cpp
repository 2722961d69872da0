#include "velmaro/shared/reload_members.h"

#include "velmaro/frame/ui_utils.h"
#include "velmaro/shared/users_list_provider.h"
#include "velmaro_core/util/errors.h"

#include <QDebug>

namespace velmaro {

namespace {
QCoro::Task<void> load(UsersListProvider &users, std::optional<UsersFilter> filter,
                       std::optional<QString> q) {
    try {
        co_await users.list(std::move(filter), std::move(q));
    } catch (const std::exception &e) {
        // The list stays as it was, marked as not current; the desk is told.
        qDebug() << "members list not reloaded:" << errorText(e);
        UiUtils::showDestructiveToast(std::current_exception());
    }
}
} // namespace

void reloadMembers(UsersListProvider &users, std::optional<UsersFilter> filter,
                   std::optional<QString> q) {
    load(users, std::move(filter), std::move(q));
}

} // namespace velmaro
