#include "velmaro/frame/time_formatter.h"

namespace velmaro {

using uikit::EditValue;

EditValue TimeFormatter::format(const EditValue &, const EditValue &newValue) {
    const QString &in = newValue.text;
    QString out;
    for (int i = 0; i < in.size(); ++i) {
        if (in[i] != QLatin1Char(':')) out += in[i];
        if (i % 2 == 1 && i != in.size() - 1 && !out.contains(QLatin1Char(':')))
            out += QLatin1Char(':');
    }
    return EditValue::caretAt(out, int(out.size()));
}

} // namespace velmaro
