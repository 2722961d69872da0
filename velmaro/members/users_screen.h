#pragma once

#include <QWidget>

namespace velmaro {

class UsersFilterProvider;
class UsersListProvider;

// The members page. When it is left, the filter in force is cleared and the
// full members list reloaded 250 ms later, so that the other pages count
// over every member again.
class UsersScreen : public QWidget {
    Q_OBJECT
public:
    // Over the program-wide members list and filter.
    explicit UsersScreen(QWidget *parent = nullptr);
    UsersScreen(UsersListProvider &users, UsersFilterProvider &filters, QWidget *parent = nullptr);
    // The page's end: the main window deletes it when another page is chosen.
    ~UsersScreen() override;

private:
    UsersListProvider &_users;
    UsersFilterProvider &_filters;
};

} // namespace velmaro
