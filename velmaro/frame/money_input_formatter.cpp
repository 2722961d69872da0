#include "velmaro/frame/money_input_formatter.h"

#include "velmaro/frame/money_format.h"

namespace velmaro {

using uikit::EditValue;

EditValue moneyInputFormatter(const EditValue &oldValue, const EditValue &newValue) {
    QString digits;
    for (QChar c : newValue.text)
        if (c.isDigit()) digits += c;
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // A digit beyond the field's capacity is refused: the old value stays.
    if (digits.size() > maxMoneyDigits)
        return EditValue::caretAt(oldValue.text, int(oldValue.text.size()));
    if (digits.isEmpty()) return EditValue::caretAt(QString(), 0);
    const QString text = formatMoneyInput(digits.toLongLong());
    return EditValue::caretAt(text, int(text.size()));
}

} // namespace velmaro
