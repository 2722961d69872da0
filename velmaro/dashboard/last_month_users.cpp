#include "velmaro/dashboard/last_month_users.h"

#include "velmaro/shared/users_list_provider.h"

namespace velmaro {

namespace {
constexpr qint64 kThirtyDaysSecs = 2592000;
}

LastMonthUsers::LastMonthUsers(UsersListProvider &users, const Clock &clock, QWidget *parent)
    : CounterCard(QStringLiteral("Utenti nuovi questo mese"), true, parent), _users(users),
      _clock(clock) {
    connect(&_users, &UsersListProvider::changed, this, &LastMonthUsers::_refresh);
    _refresh();
}

int LastMonthUsers::count(const QList<std::shared_ptr<User>> &users, DateTime now) {
    const DateTime limit = now.addSecs(-kThirtyDaysSecs);
    int n = 0;
    for (const auto &u : users)
        if (u->creation && u->creation->isAfter(limit)) ++n;
    return n;
}

void LastMonthUsers::_refresh() {
    if (_users.isLoading())
        showBusy();
    else
        showFigure(QString::number(count(_users.users(), _clock.now())));
}

} // namespace velmaro
