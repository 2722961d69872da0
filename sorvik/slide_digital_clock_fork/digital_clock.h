#pragma once

#include "sorvik/slide_digital_clock_fork/clock_model.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QWidget>

#include <functional>

class QTimer;

namespace sorvik {

class ColonWidget;
class SpinnerText;

// Where the AM/PM mark stands; the 24-hour clock shows none.
enum class AmPmPosition { left, right };
// "AmPmPosition.left".
QString amPmPositionText(AmPmPosition position);

// Hours, minutes and seconds of the local time; each group slides to its new
// value and the colon between hours and minutes blinks.
class DigitalClock : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QString colon = QStringLiteral(":");
        QFont colonFont;
        QFont hourMinuteFont;
        QFont secondFont;
        QColor color = Qt::black;
    };
    using TimeSource = std::function<QDateTime()>;

    explicit DigitalClock(Style style, AmPmPosition amPmPosition = AmPmPosition::left,
                          TimeSource now = &QDateTime::currentDateTime, QWidget *parent = nullptr);

    // Reads the time and shows it (the timer calls it every second).
    void tick();

    const ClockModel &model() const { return _clockModel; }
    SpinnerText *hours() const { return _hours; }
    SpinnerText *minutes() const { return _minutes; }
    SpinnerText *seconds() const { return _seconds; }
    ColonWidget *colon() const { return _colon; }

private:
    void _read();

    TimeSource _now;
    QDateTime _dateTime;
    ClockModel _clockModel;
    QTimer *_timer;
    SpinnerText *_hours;
    ColonWidget *_colon;
    SpinnerText *_minutes;
    SpinnerText *_seconds;
};

} // namespace sorvik
