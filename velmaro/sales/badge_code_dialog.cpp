#include "velmaro/sales/badge_code_dialog.h"

#include "ui_kit/fields/text_field.h"

#include <QVBoxLayout>

namespace velmaro {

BadgeCodeDialog::BadgeCodeDialog(QWidget *context)
    : uikit::Dialog(context, QStringLiteral("Associa nuovo badge")) {
    body()->setContentsMargins(0, 16, 0, 0);
    _field = new uikit::TextField({}, QStringLiteral("Inserisci codice badge"));
    body()->addWidget(_field);
    _confirm = addAction(QStringLiteral("Conferma"));
    const auto confirm = [this] {
        const QString code = _field->text();
        done(code.isEmpty() ? QVariant() : QVariant(code));
    };
    connect(_confirm, &QPushButton::clicked, this, confirm);
    connect(_field, &uikit::TextField::submitted, this, confirm);
}

QCoro::Task<std::optional<QString>> BadgeCodeDialog::ask(QWidget *context) {
    auto *dialog = new BadgeCodeDialog(context);
    const QVariant code = co_await dialog->openAndWait();
    if (!code.isValid()) co_return std::nullopt;
    co_return code.toString();
}

} // namespace velmaro
