#include "velmaro_core/util/email_address.h"

#include <QRegularExpression>

namespace velmaro {

bool isValidEmailAddress(const QString &text) {
    static const QRegularExpression address(
        QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
                       "@([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?\\.)+[A-Za-z]{2,63}$"));
    // An address is at most 254 characters long.
    return text.size() <= 254 && address.match(text).hasMatch();
}

} // namespace velmaro
