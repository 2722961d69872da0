#include "velmaro/dashboard/last_years_new_users.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/dashboard/dashboard_chart_view.h"
#include "velmaro/dashboard/whole_number_axis.h"
#include "velmaro/shared/users_list_provider.h"

#include <QCategoryAxis>
#include <QLineSeries>
#include <QLocale>

#include <map>

namespace velmaro {

namespace {
constexpr qint64 kYearSecs = 31536000;

qreal at(const QDate &month) { return qreal(QDateTime(month, QTime(0, 0)).toMSecsSinceEpoch()); }
} // namespace

LastYearsNewUsers::LastYearsNewUsers(UsersListProvider &users, const Clock &clock, QWidget *parent)
    : DashboardCard(QStringLiteral("Acquisizione nuovi utenti"), parent), _users(users),
      _clock(clock) {
    title()->setTextStyle(uikit::TextStyle::h3);
    connect(&_users, &UsersListProvider::changed, this, &LastYearsNewUsers::_refresh);
    _refresh();
}

QList<LastYearsNewUsers::Point>
LastYearsNewUsers::newUsersPerMonth(const QList<std::shared_ptr<User>> &users, DateTime now) {
    const DateTime limit = now.addSecs(-kYearSecs);
    std::map<QDate, int> months;
    for (const auto &u : users) {
        if (!u->creation || !u->creation->isAfter(limit)) continue;
        const QDate day = u->creation->toLocal().date();
        ++months[QDate(day.year(), day.month(), 1)];
    }
    QList<Point> out;
    for (const auto &[month, count] : months)
        out.push_back({month, count});
    return out;
}

void LastYearsNewUsers::_refresh() {
    _series = nullptr;
    _view = nullptr;
    if (_users.isLoading()) {
        showBusy();
        return;
    }
    const DateTime now = _clock.now();
    const QList<Point> points = newUsersPerMonth(_users.users(), now);

    auto *view = new DashboardChartView;
    auto *series = new QLineSeries;
    int highest = 0;
    for (const Point &p : points) {
        series->append(at(p.month), p.count);
        highest = std::max(highest, p.count);
    }
    series->setPointsVisible(true);
    view->chart()->addSeries(series);

    // A label at the start of every month of the year shown, in Italian.
    auto *months = new QCategoryAxis;
    months->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    const QDate today = now.toLocal().date();
    const QDate last(today.year(), today.month(), 1);
    const QDate limitDay = now.addSecs(-kYearSecs).toLocal().date();
    const QDate first(limitDay.year(), limitDay.month(), 1);
    // The axis takes each label once: the month of a year ago comes back
    // with an invisible mark.
    QStringList seen;
    for (QDate m = first; m <= last; m = m.addMonths(1)) {
        QString name = italian.toString(m, QStringLiteral("MMM"));
        while (seen.contains(name))
            name += QChar(0x200B);
        seen << name;
        months->append(name, at(m));
    }
    // Half a month of room on either side, so the first and last points and
    // labels are whole.
    months->setStartValue(at(first.addDays(-15)));
    months->setRange(at(first.addDays(-15)), at(last.addDays(15)));
    months->setGridLineVisible(false);
    months->setTruncateLabels(false);
    view->chart()->addAxis(months, Qt::AlignBottom);
    series->attachAxis(months);

    auto *counts = new WholeNumberAxis(highest, 10);
    view->chart()->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(counts);

    const auto colour = [series] {
        const QColor primary = uikit::themeColors().primary;
        QPen pen(primary, 2.5);
        series->setPen(pen);
        series->setColor(primary);
    };
    connect(view, &DashboardChartView::restyled, series, colour);
    view->restyle();
    _series = series;
    _view = view;
    showContent(view);
}

} // namespace velmaro
