#pragma once

#include "ui_kit/overlays/dialog.h"
#include "velmaro_core/models/course.h"
#include "velmaro_core/models/shift.h"
#include "velmaro_core/util/clock.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace uikit {
class Select;
class Switch;
class Text;
class TextField;
} // namespace uikit

namespace velmaro {

// Creates, edits or deletes one weekly shift of a course: times, weekday,
// name, trainer, seats, whether the members' app may book it and how long
// before each occurrence bookings open. The fields change the shift as the
// user types; only "Salva" and the delete button send anything.
class ShiftDialog : public uikit::Dialog {
    Q_OBJECT
public:
    // Without a shift: a new one of the course on the weekday (Monday without
    // one), starting now and lasting an hour.
    ShiftDialog(const Course &course, std::shared_ptr<Shift> shift,
                std::optional<int> weekday = std::nullopt, const Clock &clock = Clock::system(),
                QWidget *context = nullptr);

    const std::shared_ptr<Shift> &shift() const { return _shift; }
    int offsetDays() const { return _offsetDays; }
    int offsetHours() const { return _offsetHours; }

    uikit::TextField *startField() const { return _start; }
    uikit::TextField *endField() const { return _end; }
    uikit::Select *weekdaySelect() const { return _weekday; }
    uikit::TextField *nameField() const { return _name; }
    uikit::TextField *trainerField() const { return _trainer; }
    uikit::TextField *seatsField() const { return _seats; }
    uikit::Switch *bookableSwitch() const { return _bookable; }
    uikit::TextField *daysField() const { return _days; }
    uikit::TextField *hoursField() const { return _hours; }
    QString titleText() const;
    // The "Prenotabile da …" line, empty while hidden.
    QString bookableFromLine() const;
    uikit::Button *deleteButton() const { return _deleteButton; }
    uikit::Button *saveButton() const { return _saveButton; }

    QCoro::Task<void> _save();
    QCoro::Task<void> _delete();
    void _updateBookableOffset();
    QString _bookableFromLabel() const;

    static constexpr int dialogWidth = 620;

private:
    void _redraw();

    std::shared_ptr<Shift> _shift;
    const Clock &_clock;
    int _offsetDays = 0;
    int _offsetHours = 0;
    bool _busy = false;
    uikit::TextField *_start, *_end, *_name, *_trainer, *_seats, *_days, *_hours;
    uikit::Select *_weekday;
    uikit::Switch *_bookable;
    uikit::Text *_bookableFrom;
    uikit::Button *_deleteButton = nullptr;
    uikit::Button *_saveButton;
};

} // namespace velmaro
