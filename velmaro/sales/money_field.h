#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

namespace uikit {
class TextField;
}

namespace velmaro {

// Makes the field a money field (the money input formatter, the numeric
// keyboard) and calls back after each edit with the amount it shows once
// formatted, in cents; none for an empty field.
void makeMoneyField(uikit::TextField *field,
                    std::function<void(std::optional<qint64> cents)> edited);

} // namespace velmaro
