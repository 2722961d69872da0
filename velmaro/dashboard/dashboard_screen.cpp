#include "velmaro/dashboard/dashboard_screen.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/layout/scroll_area.h"
#include "velmaro/dashboard/gender_pie_chart.h"
#include "velmaro/dashboard/in_expiring_users_list.h"
#include "velmaro/dashboard/last_month_users.h"
#include "velmaro/dashboard/last_week_entries.h"
#include "velmaro/dashboard/last_years_new_users.h"
#include "velmaro/dashboard/less_active_users_widget.h"
#include "velmaro/dashboard/new_subscribers_per_course_bar_chart.h"
#include "velmaro/frame/navigation_provider.h"
#include "velmaro/shared/reload_members.h"
#include "velmaro/shared/users_filter_provider.h"
#include "velmaro/shared/users_list_provider.h"
#include "velmaro_core/preferences/secure_storage.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmaro {

DashboardScreen::Context DashboardScreen::Context::program() {
    return {&usersListProvider(), &usersFilterProvider(), &secureStorage(), &Clock::system(),
            &navigationProvider()};
}

DashboardScreen::DashboardScreen(QWidget *parent) : DashboardScreen(Context::program(), parent) {}

DashboardScreen::DashboardScreen(Context context, QWidget *parent)
    : QWidget(parent), _context(std::move(context)) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(28, 22, 28, 28);
    column->setSpacing(16);
    column->addWidget(new uikit::Text(QStringLiteral("Dashboard"), uikit::TextStyle::h1));

    _lastWeek = new LastWeekEntries(*_context.clock);
    _lastMonth = new LastMonthUsers(*_context.users, *_context.clock);
    _lessActive = new LessActiveUsersWidget;
    auto *counters = new QHBoxLayout;
    counters->setSpacing(16);
    for (QWidget *card : {static_cast<QWidget *>(_lastWeek), static_cast<QWidget *>(_lastMonth),
                          static_cast<QWidget *>(_lessActive)}) {
        card->setFixedHeight(countersHeight);
        counters->addWidget(card, 1);
    }
    column->addLayout(counters);

    _newUsers = new LastYearsNewUsers(*_context.users, *_context.clock);
    _perCourse = new NewSubscribersPerCourseBarChart;
    auto *charts = new QHBoxLayout;
    charts->setSpacing(16);
    for (QWidget *card : {static_cast<QWidget *>(_newUsers), static_cast<QWidget *>(_perCourse)}) {
        card->setFixedHeight(chartsHeight);
        charts->addWidget(card, 1);
    }
    column->addLayout(charts);

    _gender = new GenderPieChart(*_context.users);
    _expiring = new InExpiringUsersList(*_context.users, *_context.storage);
    _gender->setFixedHeight(chartsHeight);
    _expiring->setFixedHeight(chartsHeight);
    auto *lists = new QHBoxLayout;
    lists->setSpacing(16);
    lists->addWidget(_gender, 1);
    lists->addWidget(_expiring, 2);
    column->addLayout(lists);
    column->addStretch(1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(uikit::scrollArea(content));

    connect(_lastMonth, &CounterCard::viewRequested, this, [this] {
        UsersFilter filter;
        filter.creation = 30;
        openMembers(filter);
    });
    connect(_lessActive, &CounterCard::viewRequested, this, [this] {
        UsersFilter filter;
        filter.idleDays = LessActiveUsersWidget::idleDays;
        openMembers(filter);
    });
}

void DashboardScreen::openMembers(const UsersFilter &filter) {
    // Switching the page ends this one: keep what the next steps need.
    const Context context = _context;
    const auto &destinations = context.navigation->destinations();
    for (int i = 0; i < destinations.size(); ++i) {
        if (destinations[i].label.contains(QStringLiteral("Utenti"))) {
            context.navigation->changeIndex(i);
            break;
        }
    }
    context.filters->selectFilter(filter);
    reloadMembers(*context.users, filter, std::nullopt);
}

} // namespace velmaro
