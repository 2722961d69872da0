#pragma once

#include "velmaro/dashboard/dashboard_card.h"
#include "velmaro_core/models/course.h"
#include "velmaro_core/models/subscription.h"

#include <QCoro/QCoroTask>
#include <QList>

class QBarSet;

namespace velmaro {

class DashboardChartView;

// "Numero iscritti per corso": one bar per course with the number of its
// subscriptions, whatever their dates.
class NewSubscribersPerCourseBarChart : public DashboardCard {
    Q_OBJECT
public:
    explicit NewSubscribersPerCourseBarChart(QWidget *parent = nullptr);

    struct Bar {
        QString course;
        int subscriptions;
        bool operator==(const Bar &) const = default;
    };
    // Courses in the order given, each with the subscriptions of its id.
    static QList<Bar> bars(const QList<Course> &courses, const QList<Subscription> &subscriptions);

    // The bars on screen; empty after a failed fetch.
    const QList<Bar> &shownBars() const { return _bars; }
    QBarSet *barSet() const { return _set; }
    DashboardChartView *chartView() const { return _view; }

signals:
    void loaded();

private:
    QCoro::Task<void> _load();
    void _showBars(QList<Bar> bars);

    QList<Bar> _bars;
    QBarSet *_set = nullptr;
    DashboardChartView *_view = nullptr;
};

} // namespace velmaro
