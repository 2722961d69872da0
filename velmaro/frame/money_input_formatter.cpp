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
    // A leading "-" makes the amount negative (refunds, discounts); with no
    // amount left the field keeps the sign alone.
    const bool negative = newValue.text.startsWith(QLatin1Char('-'));
    if (digits.isEmpty()) {
        const QString sign = negative ? QStringLiteral("-") : QString();
        return EditValue::caretAt(sign, int(sign.size()));
    }
    const qint64 cents = digits.toLongLong();
    const QString text = formatMoneyInput(negative ? -cents : cents);
    return EditValue::caretAt(text, int(text.size()));
}

} // namespace velmaro
