#include "ui_kit/fields/field.h"

#include "ui_kit/controls/text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace uikit {

Field::Field(const QString &label, QWidget *control, QWidget *parent) : QWidget(parent) {
    _col = new QVBoxLayout(this);
    _col->setContentsMargins(0, 0, 0, 0);
    _col->setSpacing(6);
    _labelBox = new QWidget;
    auto *lrow = new QHBoxLayout(_labelBox);
    lrow->setContentsMargins(0, 0, 0, 0);
    _label = new Text(label, TextStyle::label);
    lrow->addWidget(_label);
    lrow->addStretch(1);
    // Hidden only once inside the layout: hiding a parentless widget would
    // give it a native window of its own.
    _col->addWidget(_labelBox);
    _labelBox->setVisible(!label.isEmpty());
    _description = new Text({}, TextStyle::caption, Role::mutedForeground);
    _description->setWordWrap(true);
    _error = new Text({}, TextStyle::caption, Role::destructiveText);
    _error->setWordWrap(true);
    _col->addWidget(_description);
    _col->addWidget(_error);
    _description->hide();
    _error->hide();
    if (control) setControl(control);
}

void Field::setLabel(const QString &label) {
    _label->setText(label);
    _labelBox->setVisible(!label.isEmpty() || _labelBox->layout()->count() > 2);
}

bool Field::hasLabel() const { return !_labelBox->isHidden(); }

int Field::labelSpace() const {
    return hasLabel() ? _labelBox->sizeHint().height() + _col->spacing() : 0;
}

void Field::setLabelWidget(QWidget *w) {
    auto *l = static_cast<QHBoxLayout *>(_labelBox->layout());
    _label->hide();
    l->insertWidget(0, w);
    _labelBox->show();
}

void Field::setDescription(const QString &text) {
    _description->setText(text);
    _description->setVisible(!text.isEmpty());
}

void Field::setControl(QWidget *control) {
    if (_control) {
        _col->removeWidget(_control);
        _control->deleteLater();
    }
    _control = control;
    _col->insertWidget(1, control);
}

void Field::setError(const QString &message) {
    if (_errorText == message) return;
    _errorText = message;
    _error->setText(message);
    _error->setVisible(!message.isEmpty());
    errorChanged();
}

bool Field::validate() {
    if (!_check) return true;
    const auto msg = _check();
    setError(msg.value_or(QString()));
    return !msg.has_value();
}

} // namespace uikit
