#include "ui_kit/fields/text_field.h"

#include <QLineEdit>

namespace uikit {

TextField::TextField(const QString &label, const QString &placeholder, QWidget *parent)
    : Field(label, nullptr, parent) {
    _box = new InputBox;
    setControl(_box);
    lineEdit()->setPlaceholderText(placeholder);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) {
        if (_live) validate();
        emit textEdited(t);
    });
    connect(lineEdit(), &QLineEdit::returnPressed, this, &TextField::submitted);
    connect(lineEdit(), &QLineEdit::editingFinished, this, &TextField::editingFinished);
    setFocusProxy(lineEdit());
}

// A field destroyed while its line edit has focus takes the focus away from
// it on the way, and the line edit then reports the end of editing: nobody
// may react to a field that is going away (a subclass is gone already).
TextField::~TextField() { lineEdit()->blockSignals(true); }

QString TextField::text() const { return lineEdit()->text(); }
void TextField::setText(const QString &text) { lineEdit()->setText(text); }
void TextField::setPlaceholder(const QString &text) { lineEdit()->setPlaceholderText(text); }
void TextField::setInputFormatter(InputFormatter f) { installFormatter(lineEdit(), std::move(f)); }

void TextField::setReadOnly(bool on) {
    lineEdit()->setReadOnly(on);
    _box->update();
}

void TextField::setPassword(bool on) {
    lineEdit()->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

void TextField::setValidator(Validator v) {
    _validator = std::move(v);
    setCheck([this]() -> std::optional<QString> {
        return _validator ? _validator(text()) : std::nullopt;
    });
}

bool TextField::validate() {
    const bool ok = Field::validate();
    if (!ok) _live = true;
    return ok;
}

void TextField::errorChanged() { _box->setError(hasError()); }

} // namespace uikit
