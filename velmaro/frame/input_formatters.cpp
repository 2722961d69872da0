#include "velmaro/frame/input_formatters.h"

#include "velmaro/frame/money_format.h"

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
    const int oldCaret = newValue.selectionEnd < 0 ? int(oldValue.text.size())
                                                   : clampCaret(oldValue.selectionEnd, oldValue.text);
    const int oldBefore = digitsBefore(oldValue.text, oldCaret);
    const int newCaret = newValue.selectionEnd < 0 ? int(newValue.text.size())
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
    if (newValue.text.size() < oldValue.text.size() && digits.size() == oldDigits && oldBefore > 0) {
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

EditValue TimeFormatter::format(const EditValue &, const EditValue &newValue) {
    const QString &in = newValue.text;
    QString out;
    for (int i = 0; i < in.size(); ++i) {
        if (in[i] != QLatin1Char(':')) out += in[i];
        if (i % 2 == 1 && i != in.size() - 1 && !out.contains(QLatin1Char(':'))) out += QLatin1Char(':');
    }
    return EditValue::caretAt(out, int(out.size()));
}

EditValue moneyInputFormatter(const EditValue &oldValue, const EditValue &newValue) {
    QString digits;
    for (QChar c : newValue.text)
        if (c.isDigit()) digits += c;
    while (digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
    // A digit beyond the field's capacity is refused: the old value stays.
    if (digits.size() > maxMoneyDigits) return EditValue::caretAt(oldValue.text, int(oldValue.text.size()));
    if (digits.isEmpty()) return EditValue::caretAt(QString(), 0);
    const QString text = formatMoneyInput(digits.toLongLong());
    return EditValue::caretAt(text, int(text.size()));
}

} // namespace velmaro
