#include "velmaro/shared/reload_members.h"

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
        qDebug() << "members list not reloaded:" << errorText(e);
    }
}
} // namespace

void reloadMembers(UsersListProvider &users, std::optional<UsersFilter> filter,
                   std::optional<QString> q) {
    load(users, std::move(filter), std::move(q));
}

} // namespace velmaro
