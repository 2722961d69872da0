#pragma once

#include <QString>

namespace velmaro {

// Italian names of the calendar as the course pages write them. Weekdays are
// numbered 1 Monday to 7 Sunday; a number outside the range gives the empty text.
QString shortWeekdayName(int dayOfWeek); // "Lun" … "Dom"
QString longWeekdayName(int dayOfWeek);  // "Lunedì" … "Domenica"
QString monthName(int month);            // "Gennaio" … "Dicembre"

// The weekday column of a stored shift: 0 is an older form of Sunday.
inline int shiftWeekday(int dayOfWeek) { return dayOfWeek == 0 ? 7 : dayOfWeek; }

} // namespace velmaro
