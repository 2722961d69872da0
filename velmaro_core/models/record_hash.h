#pragma once

#include "velmaro_core/util/date_time.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <optional>

namespace velmaro::hashing {

// Hash codes of the records that compare by value: built from exactly the
// fields their equality reads, so equal values hash alike.
inline size_t of(int v) { return qHash(v); }
inline size_t of(double v) { return qHash(v); } // 0.0 and -0.0 hash alike
inline size_t of(const QString &v) { return qHash(v); }
inline size_t of(const DateTime &v) { return qHashMulti(0, v.usecsSinceEpoch(), v.isUtc()); }
inline size_t of(const void *v) { return qHash(v); }
template <typename E, std::enable_if_t<std::is_enum_v<E>, int> = 0> size_t of(E v) {
    return qHash(static_cast<int>(v));
}
template <typename T> size_t of(const std::optional<T> &v) { return v ? of(*v) * 31 + 1 : 0; }

template <typename... Ts> size_t combine(const Ts &...values) {
    size_t seed = 0;
    ((seed ^= of(values) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)), ...);
    return seed;
}

} // namespace velmaro::hashing
