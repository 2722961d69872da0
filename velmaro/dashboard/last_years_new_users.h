#pragma once

#include "velmaro/dashboard/dashboard_card.h"
#include "velmaro_core/models/user.h"
#include "velmaro_core/util/clock.h"

#include <QDate>
#include <QList>

#include <memory>

class QLineSeries;

namespace velmaro {

class DashboardChartView;
class UsersListProvider;

// "Acquisizione nuovi utenti": new members per month over the last year, a
// line over the months, counted again at every change of the program's list.
class LastYearsNewUsers : public DashboardCard {
    Q_OBJECT
public:
    LastYearsNewUsers(UsersListProvider &users, const Clock &clock, QWidget *parent = nullptr);

    struct Point {
        QDate month; // its first day
        int count;
        bool operator==(const Point &) const = default;
    };
    // The months with at least one member created after now less 365 days,
    // in order, each with its count.
    static QList<Point> newUsersPerMonth(const QList<std::shared_ptr<User>> &users, DateTime now);

    // The line on screen (null while busy).
    QLineSeries *series() const { return _series; }
    DashboardChartView *chartView() const { return _view; }

private:
    void _refresh();

    UsersListProvider &_users;
    const Clock &_clock;
    QLineSeries *_series = nullptr;
    DashboardChartView *_view = nullptr;
};

} // namespace velmaro
