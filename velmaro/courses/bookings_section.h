#pragma once

#include "velmaro/courses/course_services.h"
#include "velmaro_core/enums/booking_result.h"
#include "velmaro_core/models/booking.h"
#include "velmaro_core/models/course.h"
#include "velmaro_core/models/shift.h"

#include <QDate>
#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace uikit {
class Badge;
class Text;
} // namespace uikit

namespace velmaro {

class BookingCard;
class BookingRepository;
class TimelineBar;
class WeekDaySelector;

// The section "Prenotazioni" of a saved course: week by week and day by day,
// the members' bookings of the course's shifts, which staff mark as used,
// delete, or add. Bookings live in the hosted backend, the shifts in the local
// one; the names come from the program's members list, as it changes.
class BookingsSection : public QWidget {
    Q_OBJECT
public:
    BookingsSection(std::shared_ptr<Course> course, CourseServices services,
                    QWidget *parent = nullptr);
    ~BookingsSection() override;

    QDate selectedDate() const { return _selectedDate; }
    QDate weekStart() const { return _weekStart; }
    const QList<Shift> &shifts() const { return _shifts; }
    const QList<Booking> &bookings() const { return _bookings; }
    bool isLoading() const { return _loading; }
    const std::optional<QString> &error() const { return _error; }
    QList<Booking> _bookingsForSelectedDay() const;

    TimelineBar *timeline() const { return _timeline; }
    WeekDaySelector *days() const { return _days; }
    QString dayLabelText() const;
    // "2 confermate", empty while hidden.
    QString countBadgeText() const;
    QList<BookingCard *> cards() const { return _cards; }
    QWidget *errorView() const { return _errorView; }

    QCoro::Task<void> _loadData();
    QCoro::Task<void> _cancelBooking(Booking booking);
    QCoro::Task<void> _markAsUsed(Booking booking);
    QCoro::Task<void> _showAddBookingDialog();
    // As the week strip's buttons and cells do.
    void previousWeek();
    void nextWeek();
    void goToToday();
    void selectDay(QDate day);

    static QString _bookingResultMessage(BookingResult result);
    // "Lun 3 Marzo 2025".
    static QString _fullDateLabel(QDate date);
    static QDate _mondayOf(QDate date);

signals:
    // The answer of the latest load is on screen, or its failure.
    void loaded();
    // A mark or a delete ended, well or not.
    void changeDone();

private:
    void _render();
    void _renderList();
    QDate _today() const;

    std::shared_ptr<Course> _course;
    CourseServices _services;
    std::shared_ptr<BookingRepository> _bookingRepository;
    QDate _selectedDate, _weekStart;
    QList<Shift> _shifts;
    QList<Booking> _bookings;
    bool _loading = true;
    std::optional<QString> _error;
    quint64 _generation = 0;

    TimelineBar *_timeline;
    WeekDaySelector *_days;
    uikit::Text *_dayLabel;
    uikit::Badge *_count;
    QVBoxLayout *_listBox;
    QWidget *_list = nullptr;
    QWidget *_errorView = nullptr;
    QList<BookingCard *> _cards;
};

} // namespace velmaro
