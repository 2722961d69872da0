#include "velmaro/dashboard/new_subscribers_per_course_bar_chart.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/theme/theme.h"
#include "ui_kit/theme/typography.h"
#include "velmaro/dashboard/dashboard_chart_view.h"
#include "velmaro/dashboard/whole_number_axis.h"
#include "velmaro_core/repositories/course_repository.h"
#include "velmaro_core/repositories/subscription_repository.h"
#include "velmaro_core/util/errors.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDebug>
#include <QFontMetricsF>
#include <QPointer>

#include <unordered_map>

namespace velmaro {

namespace {
// Long course names take two lines under their bar instead of being cut.
QString wrapped(const QString &name) {
    const qsizetype middle = name.size() / 2;
    qsizetype best = -1;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (name[i] == u' ' && (best < 0 || std::abs(i - middle) < std::abs(best - middle)))
            best = i;
    if (name.size() <= 10 || best < 0) return name.toHtmlEscaped();
    return name.left(best).toHtmlEscaped() + QStringLiteral("<br>") +
           name.mid(best + 1).toHtmlEscaped();
}
} // namespace

NewSubscribersPerCourseBarChart::NewSubscribersPerCourseBarChart(QWidget *parent)
    : DashboardCard(QStringLiteral("Numero iscritti per corso"), parent) {
    title()->setTextStyle(uikit::TextStyle::h3);
    showBusy();
    _load();
}

QList<NewSubscribersPerCourseBarChart::Bar>
NewSubscribersPerCourseBarChart::bars(const QList<Course> &courses,
                                      const QList<Subscription> &subscriptions) {
    std::unordered_map<int, int> perCourse;
    for (const auto &s : subscriptions)
        if (s.courseId) ++perCourse[*s.courseId];
    QList<Bar> out;
    for (const auto &c : courses) {
        const auto it = c.id ? perCourse.find(*c.id) : perCourse.end();
        out.push_back({c.name, it == perCourse.end() ? 0 : it->second});
    }
    return out;
}

QCoro::Task<void> NewSubscribersPerCourseBarChart::_load() {
    QPointer<NewSubscribersPerCourseBarChart> self(this);
    QList<Bar> result;
    try {
        // Both lists are asked at once: neither answer waits for the other.
        auto coursesAnswer = CourseRepository::list();
        auto subscriptionsAnswer = SubscriptionRepository::list();
        const QList<Course> courses = co_await std::move(coursesAnswer);
        const QList<Subscription> subscriptions = co_await std::move(subscriptionsAnswer);
        result = bars(courses, subscriptions);
    } catch (const std::exception &e) {
        // An empty chart.
        qWarning() << "dashboard, subscriptions per course:" << errorText(e);
        result.clear();
    }
    if (!self) co_return;
    _showBars(std::move(result));
    emit loaded();
}

void NewSubscribersPerCourseBarChart::_showBars(QList<Bar> list) {
    _bars = std::move(list);
    auto *view = new DashboardChartView;
    auto *set = new QBarSet(QStringLiteral("Iscritti"));
    auto *names = new QBarCategoryAxis;
    int highest = 0;
    for (const Bar &b : _bars) {
        *set << b.subscriptions;
        names->append(wrapped(b.course));
        highest = std::max(highest, b.subscriptions);
    }
    auto *series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.6);
    // The count over each bar, so it reads without the axis.
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    view->chart()->addSeries(series);
    names->setGridLineVisible(false);
    names->setTruncateLabels(false);
    view->chart()->addAxis(names, Qt::AlignBottom);
    series->attachAxis(names);
    auto *counts = new WholeNumberAxis(highest, 10);
    view->chart()->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(counts);
    connect(view, &DashboardChartView::restyled, set, [set] {
        const QColor primary = uikit::themeColors().primary;
        set->setColor(primary);
        set->setBorderColor(primary);
        set->setLabelColor(uikit::themeColors().foreground);
        set->setLabelFont(uikit::font(uikit::TextStyle::caption, QFont::Medium));
    });
    view->restyle();
    // The count over the tallest bar needs its own height above it, or the
    // plot's edge cuts it: one tick of room is too little on a short card.
    connect(view->chart(), &QChart::plotAreaChanged, counts, [counts, set, highest](QRectF plot) {
        const qreal label = QFontMetricsF(set->labelFont()).height() + 8;
        counts->keepRoomAbove(highest, label, plot.height());
    });
    _set = set;
    _view = view;
    showContent(view);
}

} // namespace velmaro
