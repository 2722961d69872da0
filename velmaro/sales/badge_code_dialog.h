#pragma once

#include "ui_kit/overlays/dialog.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace uikit {
class TextField;
}

namespace velmaro {

// "Associa nuovo badge": the badge code for the subscription a checkout
// will create for a member who has none.
class BadgeCodeDialog : public uikit::Dialog {
    Q_OBJECT
public:
    explicit BadgeCodeDialog(QWidget *context);

    // The code typed when "Conferma" is pressed; none when nothing was typed
    // or the dialog was closed another way.
    static QCoro::Task<std::optional<QString>> ask(QWidget *context);

    uikit::TextField *field() const { return _field; }
    uikit::Button *confirmButton() const { return _confirm; }

private:
    uikit::TextField *_field;
    uikit::Button *_confirm;
};

} // namespace velmaro
