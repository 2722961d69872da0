#pragma once

#include "velmaro_core/models/users_filter.h"
#include "velmaro_core/util/clock.h"

#include <QWidget>

namespace velmaro {

class GenderPieChart;
class InExpiringUsersList;
class LastMonthUsers;
class LastWeekEntries;
class LastYearsNewUsers;
class LessActiveUsersWidget;
class NavigationProvider;
class NewSubscribersPerCourseBarChart;
class SecureStorage;
class UsersFilterProvider;
class UsersListProvider;

// The page "Dashboard": entries of the week, new and idle members, new
// members per month, subscriptions per course, members by sex and the
// members whose papers or subscription are about to expire. The cards that
// count over the program's members list follow it; the others fetch their
// own figures once, when the page is built.
class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    // What the page reads and where its two shortcuts lead.
    struct Context {
        UsersListProvider *users;
        UsersFilterProvider *filters;
        SecureStorage *storage;
        const Clock *clock;
        // The main window's destinations: "Visualizza" selects the members page.
        NavigationProvider *navigation;

        // The program's holders, preferences file, clock and navigation.
        static Context program();
    };

    explicit DashboardScreen(Context context, QWidget *parent = nullptr);
    explicit DashboardScreen(QWidget *parent = nullptr);

    LastWeekEntries *lastWeekEntries() const { return _lastWeek; }
    LastMonthUsers *lastMonthUsers() const { return _lastMonth; }
    LessActiveUsersWidget *lessActiveUsers() const { return _lessActive; }
    LastYearsNewUsers *lastYearsNewUsers() const { return _newUsers; }
    NewSubscribersPerCourseBarChart *subscribersPerCourse() const { return _perCourse; }
    GenderPieChart *genderPieChart() const { return _gender; }
    InExpiringUsersList *inExpiringUsers() const { return _expiring; }

    // "Visualizza": the members page with this filter in force, and the
    // members list loading with it.
    void openMembers(const UsersFilter &filter);

    static constexpr int countersHeight = 100, chartsHeight = 400;

private:
    Context _context;
    LastWeekEntries *_lastWeek;
    LastMonthUsers *_lastMonth;
    LessActiveUsersWidget *_lessActive;
    LastYearsNewUsers *_newUsers;
    NewSubscribersPerCourseBarChart *_perCourse;
    GenderPieChart *_gender;
    InExpiringUsersList *_expiring;
};

} // namespace velmaro
