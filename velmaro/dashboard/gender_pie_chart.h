#pragma once

#include "velmaro/dashboard/dashboard_card.h"
#include "velmaro_core/models/user.h"

#include <QList>

#include <memory>

class QPieSeries;

namespace velmaro {

class DashboardChartView;
class UsersListProvider;

// "Distribuzione genere": the program's members by sex in a pie, counted
// again at every change of the list.
class GenderPieChart : public DashboardCard {
    Q_OBJECT
public:
    explicit GenderPieChart(UsersListProvider &users, QWidget *parent = nullptr);

    struct Counts {
        int male = 0, female = 0;
        bool operator==(const Counts &) const = default;
    };
    // Genders exactly "Maschio" and "Femmina"; any other value is not counted.
    static Counts count(const QList<std::shared_ptr<User>> &users);
    // "12 utenti Maschio".
    static QString sliceLabel(int count, const QString &gender);

    // Dark enough for the white count written on the slice.
    static QColor femaleColor() { return QColor(0xD81B60); }

    // The pie on screen (null while busy or without data).
    QPieSeries *series() const { return _series; }
    DashboardChartView *chartView() const { return _view; }

private:
    void _refresh();

    UsersListProvider &_users;
    QPieSeries *_series = nullptr;
    DashboardChartView *_view = nullptr;
};

} // namespace velmaro
