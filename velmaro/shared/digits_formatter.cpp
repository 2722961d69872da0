#include "velmaro/shared/digits_formatter.h"

#include <algorithm>

namespace velmaro {

uikit::InputFormatter digitsFormatter(int maxDigits) {
    return [maxDigits](const uikit::EditValue &, const uikit::EditValue &now) {
        const int caret = now.selectionEnd < 0
                              ? int(now.text.size())
                              : std::clamp(now.selectionEnd, 0, int(now.text.size()));
        QString digits;
        int before = 0;
        for (int i = 0; i < now.text.size(); ++i) {
            const QChar c = now.text[i];
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) continue;
            digits.append(now.text[i]);
            if (i < caret) ++before;
        }
        if (maxDigits > 0 && digits.size() > maxDigits) digits.truncate(maxDigits);
        before = std::min(before, int(digits.size()));
        return uikit::EditValue::caretAt(digits, before);
    };
}

} // namespace velmaro
