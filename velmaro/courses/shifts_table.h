#pragma once

#include "velmaro/courses/course_services.h"
#include "velmaro/courses/shift_card.h"
#include "velmaro/frame/day_drag.h"
#include "velmaro_core/models/course.h"
#include "velmaro_core/models/shift.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QGridLayout;
class QLabel;

namespace velmaro {

class ShiftCard;
class ShiftDayColumn;
class ShiftMenu;

// The weekly board of a saved course: seven day columns, Monday first, each
// with the course's shifts of that weekday and an add button. A shift is
// opened by a tap, moved by dragging it onto another day, and copied, edited
// or deleted from its right-click menu; a copied shift is pasted from a day's
// add button. Every change is stored at once, then the shifts are fetched again.
class ShiftsTable : public QWidget {
    Q_OBJECT
public:
    ShiftsTable(std::shared_ptr<Course> course, CourseServices services, QWidget *parent = nullptr);
    ~ShiftsTable() override;

    const QList<std::shared_ptr<Shift>> &shifts() const { return _shifts; }
    bool isLoading() const { return _isLoading; }
    // The text of the last failed fetch, while the board shows it.
    const std::optional<QString> &loadError() const { return _error; }
    const std::optional<Shift> &copiedShift() const { return _copiedShift; }
    // 1 Monday .. 7 Sunday; null while no columns are shown.
    ShiftDayColumn *column(int dayOfWeek) const;
    QList<ShiftCard *> cards(int dayOfWeek) const;
    // The header label of a weekday, and whether it is marked as today.
    QLabel *headerLabel(int dayOfWeek) const;
    bool headerIsToday(int dayOfWeek) const;
    // The menu opened last, while it is open.
    ShiftMenu *openMenu() const;

    QCoro::Task<void> _reload();

    // What the gestures do (each ends with a new fetch, unless it failed
    // before storing anything).
    QCoro::Task<void> editShift(std::shared_ptr<Shift> shift);
    QCoro::Task<void> addShift(int dayOfWeek);
    QCoro::Task<void> moveShift(std::shared_ptr<Shift> shift, int dayOfWeek);
    void copyShift(const Shift &shift);
    QCoro::Task<void> deleteShift(std::shared_ptr<Shift> shift);
    QCoro::Task<void> paste(int dayOfWeek);
    void openCardMenu(ShiftCard *card);
    void openAddMenu(ShiftDayColumn *column);

    // The drag of a card: started, moved and ended by the card's own mouse
    // events, in global coordinates.
    bool isDragging() const { return _drag.isActive(); }
    QWidget *dragGhost() const { return _drag.picture(); }
    ShiftDayColumn *columnAt(QPoint globalPos) const;

signals:
    // Something was stored (or tried): the section redraws.
    void changed();
    // The answer of the latest fetch is on the board.
    void reloaded();

private:
    void _rebuild();
    void _beginDrag(ShiftCard *card, QPoint globalPos, QPoint hotSpot);
    int _courseId() const { return _course->id.value_or(0); }

    std::shared_ptr<Course> _course;
    CourseServices _services;
    QList<std::shared_ptr<Shift>> _shifts;
    bool _isLoading = true;
    std::optional<QString> _error;
    std::optional<Shift> _copiedShift;
    quint64 _generation = 0;
    bool _pasting = false;

    QGridLayout *_grid;
    QList<QWidget *> _headerBoxes;
    QList<QLabel *> _headers;
    QList<bool> _headerToday;
    QList<ShiftDayColumn *> _columns;
    QWidget *_state = nullptr;
    QPointer<ShiftMenu> _menu;

    DayDrag _drag;
};

} // namespace velmaro
