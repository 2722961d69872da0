#include "sorvik/slide_digital_clock_fork/digital_clock.h"

#include "sorvik/slide_digital_clock_fork/colon_widget.h"
#include "sorvik/slide_digital_clock_fork/spinner_text.h"

#include <QHBoxLayout>
#include <QTimer>

namespace sorvik {

QString amPmPositionText(AmPmPosition position) {
    return position == AmPmPosition::left ? QStringLiteral("AmPmPosition.left")
                                          : QStringLiteral("AmPmPosition.right");
}

DigitalClock::DigitalClock(Style style, AmPmPosition amPmPosition, TimeSource now, QWidget *parent)
    : QWidget(parent), _now(std::move(now)), _timer(new QTimer(this)) {
    _read();
    _clockModel.is24HourFormat = true;
    _hours = new SpinnerText(hTOhh_24hTrue(_clockModel.hour), style.hourMinuteFont, style.color);
    _colon = new ColonWidget(style.colon, style.colonFont, style.color);
    _minutes =
        new SpinnerText(hTOhh_24hTrue(_clockModel.minute), style.hourMinuteFont, style.color);
    _seconds = new SpinnerText(hTOhh_24hTrue(_clockModel.second), style.secondFont, style.color);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(2);
    row->addStretch(1);
    // The AM/PM place: empty in the 24-hour form, whichever side it stands.
    if (amPmPosition == AmPmPosition::left) row->addSpacing(0);
    row->addWidget(_hours, 0, Qt::AlignBottom);
    row->addWidget(_colon, 0, Qt::AlignBottom);
    row->addWidget(_minutes, 0, Qt::AlignBottom);
    row->addSpacing(4);
    row->addWidget(_seconds, 0, Qt::AlignBottom);
    row->addStretch(1);

    // Not aligned to the wall clock's seconds: each tick shows what it reads.
    _timer->setInterval(1000);
    connect(_timer, &QTimer::timeout, this, &DigitalClock::tick);
    _timer->start();
}

void DigitalClock::_read() {
    _dateTime = _now();
    const QTime t = _dateTime.time();
    _clockModel.hour = t.hour();
    _clockModel.minute = t.minute();
    _clockModel.second = t.second();
}

void DigitalClock::tick() {
    _read();
    _hours->setText(hTOhh_24hTrue(_clockModel.hour));
    _minutes->setText(hTOhh_24hTrue(_clockModel.minute));
    _seconds->setText(hTOhh_24hTrue(_clockModel.second));
}

} // namespace sorvik
