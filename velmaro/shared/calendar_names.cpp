#include "velmaro/shared/calendar_names.h"

#include <array>

namespace velmaro {

namespace {
template <size_t N> QString pick(const std::array<const char *, N> &names, int oneBased) {
    if (oneBased < 1 || oneBased > int(N)) return {};
    return QString::fromUtf8(names[size_t(oneBased - 1)]);
}
} // namespace

QString shortWeekdayName(int dayOfWeek) {
    static constexpr std::array<const char *, 7> names{"Lun", "Mar", "Mer", "Gio",
                                                       "Ven", "Sab", "Dom"};
    return pick(names, dayOfWeek);
}

QString longWeekdayName(int dayOfWeek) {
    static constexpr std::array<const char *, 7> names{"Lunedì",  "Martedì", "Mercoledì", "Giovedì",
                                                       "Venerdì", "Sabato",  "Domenica"};
    return pick(names, dayOfWeek);
}

QString monthName(int month) {
    static constexpr std::array<const char *, 12> names{
        "Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
        "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
    return pick(names, month);
}

} // namespace velmaro
