#pragma once

#include "velmaro_core/models/user.h"
#include "velmaro_core/models/users_filter.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmaro {

// Members on the local backend.
class UserRepository {
public:
    struct ListArgs {
        std::optional<QString> q;
        std::optional<UsersFilter> filter;
    };
    // GET /users?q={q}, then "&" and the filter's parameters when one is given.
    static QCoro::Task<QList<User>> list(ListArgs args = {});
    static QCoro::Task<std::optional<User>> get(int id);
    static QCoro::Task<std::optional<User>> getUserByEmail(QString email);
    static QCoro::Task<QList<User>> insert(QList<User> users);
    static QCoro::Task<User> update(User user);
    static QCoro::Task<void> remove(int id);
};

} // namespace velmaro
