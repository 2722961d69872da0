#pragma once

#include "ui_kit/overlays/dialog.h"
#include "velmaro_core/models/person.h"

#include <QCoro/QCoroTask>

#include <optional>

class QLineEdit;

namespace velmaro {

// "In attesa della tessera": waits for the health card's reader, which types
// the card's line and Enter like a keyboard, and closes with the person read
// from it. A line that cannot be read leaves it waiting for the next card;
// only "Chiudi" closes it without one (a click outside does not).
class AutocompilerDialog : public uikit::Dialog {
    Q_OBJECT
public:
    explicit AutocompilerDialog(QWidget *context);

    // Opens the dialog over the window of `context` and resolves once it is
    // closed: the person of the card, or nothing.
    static QCoro::Task<std::optional<Person>> read(QWidget *context);

    // Where the reader's keystrokes go (kept focused while the dialog is open).
    QLineEdit *input() const { return _input; }
    uikit::Button *closeAction() const { return _close; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _submit();

    QLineEdit *_input;
    uikit::Button *_close;
};

} // namespace velmaro

Q_DECLARE_METATYPE(velmaro::Person)
