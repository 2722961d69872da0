#pragma once

#include "velmaro_core/models/plan.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmaro {

// Price plans of the courses; the backend's paths are "/Plans".
class PlanRepository {
public:
    static QCoro::Task<std::optional<Plan>> get(int id);
    static QCoro::Task<QList<Plan>> list(int courseId);
    // One plan at a time, not a list.
    static QCoro::Task<Plan> insert(Plan plan);
    // PUT /Plans/ (the id travels in the body); gives back the given plan.
    static QCoro::Task<Plan> update(Plan plan);
    static QCoro::Task<void> remove(int id);
};

} // namespace velmaro
