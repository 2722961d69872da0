#include "velmaro/members/users_screen.h"

#include "velmaro/frame/placeholder_page.h"
#include "velmaro/members/users_filter_provider.h"
#include "velmaro/members/users_list_provider.h"

#include <QVBoxLayout>

namespace velmaro {

UsersScreen::UsersScreen(QWidget *parent)
    : UsersScreen(usersListProvider(), usersFilterProvider(), parent) {}

UsersScreen::UsersScreen(UsersListProvider &users, UsersFilterProvider &filters, QWidget *parent)
    : QWidget(parent), _users(users), _filters(filters) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PlaceholderPage(QStringLiteral("Utenti"), QStringLiteral("users")));
}

UsersScreen::~UsersScreen() { _users.resetAfterLeaving(_filters); }

} // namespace velmaro
