#pragma once

#include "velmaro/dashboard/counter_card.h"
#include "velmaro_core/models/user.h"
#include "velmaro_core/util/clock.h"

#include <QList>

#include <memory>

namespace velmaro {

class UsersListProvider;

// "Utenti nuovi questo mese": the members of the program's list created in
// the last 30 days, counted again at every change of the list.
class LastMonthUsers : public CounterCard {
    Q_OBJECT
public:
    LastMonthUsers(UsersListProvider &users, const Clock &clock, QWidget *parent = nullptr);

    // Members created after now less 30 days (a member without a creation
    // date does not count, nor one created exactly at the limit).
    static int count(const QList<std::shared_ptr<User>> &users, DateTime now);

private:
    void _refresh();

    UsersListProvider &_users;
    const Clock &_clock;
};

} // namespace velmaro
