#include "velmaro/frame/date_mask.h"

#include <algorithm>

namespace velmaro {

using uikit::EditValue;

namespace {
int clampCaret(int pos, const QString &text) { return std::clamp(pos, 0, int(text.size())); }

int digitsBefore(const QString &text, int pos) {
    int n = 0;
    for (int i = 0; i < pos && i < text.size(); ++i)
        if (text[i].isDigit()) ++n;
    return n;
}
} // namespace

EditValue dateMask(const EditValue &oldValue, const EditValue &newValue) {
    const int oldCaret = newValue.selectionEnd < 0
                             ? int(oldValue.text.size())
                             : clampCaret(oldValue.selectionEnd, oldValue.text);
    const int oldBefore = digitsBefore(oldValue.text, oldCaret);
    const int newCaret = newValue.selectionEnd < 0
                             ? int(newValue.text.size())
                             : clampCaret(newValue.selectionEnd, newValue.text);
    int before = digitsBefore(newValue.text, newCaret);

    QString digits;
    for (QChar c : newValue.text)
        if (c.isDigit()) digits += c;
    int oldDigits = 0;
    for (QChar c : oldValue.text)
        if (c.isDigit()) ++oldDigits;

    // Backspace over a "/": the text got shorter but no digit went, so the
    // digit before the old caret goes.
    if (newValue.text.size() < oldValue.text.size() && digits.size() == oldDigits &&
        oldBefore > 0) {
        digits.remove(oldBefore - 1, 1);
        before = oldBefore - 1;
    }
    if (digits.size() > 8) digits.truncate(8);
    before = std::min(before, int(digits.size()));

    QString masked;
    int caret = 0;
    for (int i = 0; i < digits.size(); ++i) {
        masked += digits[i];
        if (i + 1 == before) caret = int(masked.size());
        if (i == 1 || i == 3) masked += QLatin1Char('/');
    }
    return EditValue::caretAt(masked, caret);
}

} // namespace velmaro
