#include "velmaro/sales/money_field.h"

#include "ui_kit/fields/text_field.h"
#include "velmaro/frame/money_format.h"
#include "velmaro/frame/money_input_formatter.h"

#include <QLineEdit>

namespace velmaro {

void makeMoneyField(uikit::TextField *field,
                    std::function<void(std::optional<qint64> cents)> edited) {
    field->setInputFormatter(moneyInputFormatter);
    field->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Connected after the formatter, so the text read is the formatted one.
    QObject::connect(
        field->lineEdit(), &QLineEdit::textEdited, field,
        [field, edited = std::move(edited)] { edited(parseMoneyInput(field->text())); });
}

} // namespace velmaro
