#pragma once

#include "velmaro_core/models/users_filter.h"

#include <QString>

#include <optional>

namespace velmaro {

class UsersListProvider;

// Starts a load of the members list and returns at once. The members screen
// and its filters show no failure of it: the list stays as it was.
void reloadMembers(UsersListProvider &users, std::optional<UsersFilter> filter,
                   std::optional<QString> q);

} // namespace velmaro
