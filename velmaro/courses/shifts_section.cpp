#include "velmaro/courses/shifts_section.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/layout/scroll_area.h"
#include "velmaro/courses/shifts_table.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace velmaro {

ShiftsSection::ShiftsSection(std::shared_ptr<Course> course, CourseServices services,
                             QWidget *parent)
    : QWidget(parent) {
    _table = new ShiftsTable(std::move(course), services);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    col->addWidget(new uikit::Text(QStringLiteral("Turni"), uikit::TextStyle::h3));
    col->addWidget(uikit::scrollArea(_table), 1);
}

} // namespace velmaro
