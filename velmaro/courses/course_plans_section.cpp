#include "velmaro/courses/course_plans_section.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/layout/box_layouts.h"
#include "ui_kit/layout/cross_fade.h"
#include "ui_kit/layout/scroll_area.h"
#include "velmaro/courses/plan_dialog.h"
#include "velmaro/courses/plan_list_tile.h"
#include "velmaro/frame/app_progress_indicator.h"
#include "velmaro/frame/error_state_widget.h"
#include "velmaro/frame/no_items_widget.h"
#include "velmaro_core/repositories/plan_repository.h"
#include "velmaro_core/util/errors.h"
#include "velmaro_core/util/user_text.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmaro {

namespace {
QWidget *centredProgress() {
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->addStretch(1);
    l->addWidget(new AppProgressIndicator, 0, Qt::AlignHCenter);
    l->addStretch(1);
    return w;
}
} // namespace

CoursePlansSection::CoursePlansSection(std::shared_ptr<Course> course, QWidget *parent)
    : QWidget(parent), _course(std::move(course)) {
    _newPlan = new uikit::Button(QStringLiteral("Nuovo Piano"), uikit::Button::Variant::secondary);
    _newPlan->setIconName(QStringLiteral("plus"));
    connect(_newPlan, &QPushButton::clicked, this, [this] { addPlan(); });
    _body = new uikit::CrossFade(150);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    col->addLayout(
        uikit::row({new uikit::Text(QStringLiteral("Piani Disponibili"), uikit::TextStyle::h3),
                    uikit::Item::fill(), _newPlan}));
    col->addWidget(_body, 1);
    reload();
}

void CoursePlansSection::_showContent(QWidget *content, State state) {
    _state = state;
    _body->setWidget(content);
}

void CoursePlansSection::reload() {
    _tiles.clear();
    _showContent(centredProgress(), State::loading);
    _load(++_generation);
}

QCoro::Task<void> CoursePlansSection::_load(quint64 generation) {
    QPointer<CoursePlansSection> self(this);
    const int courseId = _course->id.value_or(0);
    QList<Plan> plans;
    std::exception_ptr failure;
    try {
        plans = co_await PlanRepository::list(courseId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != _generation) co_return;
    if (failure) {
        _showContent(new ErrorStateWidget(userText(failure)), State::error);
    } else if (plans.isEmpty()) {
        _showContent(
            new NoItemsWidget(QStringLiteral("ticket"), QStringLiteral("Nessun piano disponibile")),
            State::empty);
    } else {
        auto *content = new QWidget;
        auto *list = new QVBoxLayout(content);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(8);
        for (Plan &plan : plans) {
            auto *tile = new PlanListTile(std::make_shared<Plan>(std::move(plan)));
            connect(tile, &PlanListTile::changed, this, &CoursePlansSection::reload);
            list->addWidget(tile);
            _tiles.append(tile);
        }
        list->addStretch(1);
        _showContent(uikit::scrollArea(content), State::list);
    }
    emit loaded();
}

QCoro::Task<void> CoursePlansSection::addPlan() {
    QPointer<CoursePlansSection> self(this);
    auto *dialog = new PlanDialog(nullptr, _course->id.value_or(0), window());
    co_await dialog->openAndWait();
    if (self) reload();
}

} // namespace velmaro
