#pragma once

#include "velmaro_core/models/shift.h"

#include <QList>

#include <QCoro/QCoroTask>

namespace velmaro {

// Weekly shifts of the courses, on the local backend.
class ShiftRepository {
public:
    static QCoro::Task<QList<Shift>> list(int courseId);
    static QCoro::Task<QList<Shift>> insert(QList<Shift> shifts);
    // Gives back the given shift.
    static QCoro::Task<Shift> update(Shift shift);
    static QCoro::Task<void> remove(int id);
};

} // namespace velmaro
