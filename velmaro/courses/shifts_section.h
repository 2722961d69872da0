#pragma once

#include "velmaro/courses/course_services.h"
#include "velmaro_core/models/course.h"

#include <QWidget>

#include <memory>

namespace velmaro {

class ShiftsTable;

// The section "Turni" of a saved course: the title over the weekly board.
class ShiftsSection : public QWidget {
    Q_OBJECT
public:
    ShiftsSection(std::shared_ptr<Course> course, CourseServices services,
                  QWidget *parent = nullptr);
    ShiftsTable *table() const { return _table; }

private:
    ShiftsTable *_table;
};

} // namespace velmaro
