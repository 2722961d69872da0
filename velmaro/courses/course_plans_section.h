#pragma once

#include "velmaro_core/models/course.h"
#include "velmaro_core/models/plan.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

namespace uikit {
class Button;
class CrossFade;
} // namespace uikit

namespace velmaro {

class PlanListTile;

// The section "Piani" of a saved course: its price plans, fetched when the
// section is shown and again after every change made here.
class CoursePlansSection : public QWidget {
    Q_OBJECT
public:
    explicit CoursePlansSection(std::shared_ptr<Course> course, QWidget *parent = nullptr);

    enum class State { loading, error, empty, list };
    State state() const { return _state; }
    QList<PlanListTile *> tiles() const { return _tiles; }
    uikit::Button *newPlanButton() const { return _newPlan; }

    // Fetches the plans again; only the latest fetch is shown.
    void reload();
    // "Nuovo Piano": the dialog for a new plan, then the plans again.
    QCoro::Task<void> addPlan();

signals:
    // The answer of the latest fetch is on screen.
    void loaded();

private:
    QCoro::Task<void> _load(quint64 generation);
    void _showContent(QWidget *content, State state);

    std::shared_ptr<Course> _course;
    uikit::Button *_newPlan;
    uikit::CrossFade *_body;
    State _state = State::loading;
    quint64 _generation = 0;
    QList<PlanListTile *> _tiles;
};

} // namespace velmaro
