#pragma once

#include <QString>

#include <optional>

namespace velmaro {

// A whole number as typed into a field (blanks at its ends aside), or none
// when the text is not one: empty, a fraction, letters, out of range.
inline std::optional<int> wholeNumber(const QString &text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace velmaro
