#include "ui_kit/text_field.h"

#include "ui_kit/icons.h"
#include "ui_kit/layout.h"
#include "ui_kit/theme.h"
#include "ui_kit/typography.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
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

InputBox::InputBox(QWidget *parent) : QWidget(parent) {
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(10, 0, 4, 0);
    _row->setSpacing(8);
    _edit = new QLineEdit;
    _edit->setProperty("embedded", true);
    _edit->setFrame(false);
    _edit->installEventFilter(this);
    _row->addWidget(_edit, 1);
    setFocusProxy(_edit);
    setFixedHeight(36);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

QSize InputBox::sizeHint() const { return {220, 36}; }

void InputBox::setLeadingIcon(const QString &name) {
    if (!_lead) {
        _lead = new Icon(name, 16, Role::mutedForeground);
        _row->insertWidget(0, _lead);
    } else {
        _lead->setName(name);
    }
}

void InputBox::addTrailingWidget(QWidget *w) {
    _row->addWidget(w);
    w->setCursor(Qt::PointingHandCursor);
}

void InputBox::setError(bool on) {
    _error = on;
    update();
}

void InputBox::mousePressEvent(QMouseEvent *) { _edit->setFocus(Qt::MouseFocusReason); }

bool InputBox::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut ||
                             event->type() == QEvent::EnabledChange))
        update();
    return QWidget::eventFilter(watched, event);
}

void InputBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette &pal = themeColors();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool focused = _edit->hasFocus();
    const QColor border = _error ? pal.destructiveText : focused ? pal.ring : pal.input;
    if (focused) {
        p.setPen(QPen(withAlpha(_error ? pal.destructiveText : pal.ring, 0.22), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius() - 1, radius() - 1);
    }
    p.setPen(QPen(border, 1));
    p.setBrush(isEnabled() && !_edit->isReadOnly() ? pal.background : pal.muted);
    p.drawRoundedRect(box, radius(), radius());
}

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

Form::Form(QWidget *parent) : QWidget(parent) {
    _col = new QVBoxLayout(this);
    _col->setContentsMargins(0, 0, 0, 0);
    _col->setSpacing(16);
}

void Form::addWidget(QWidget *w) { _col->addWidget(w); }

void Form::addRow(std::initializer_list<QWidget *> widgets) {
    auto *r = new QHBoxLayout;
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(12);
    for (QWidget *w : widgets) r->addWidget(w, 1, Qt::AlignTop);
    _col->addLayout(r);
}

void Form::addSection(const QString &title, const QString &description) {
    if (_col->count() > 0) _col->addSpacing(8);
    _col->addWidget(sectionHeader(title, description));
}

void Form::addSpacing(int px) { _col->addSpacing(px); }

bool Form::validate() {
    bool ok = true;
    QWidget *firstBad = nullptr;
    auto check = [&](Validatable *v) {
        if (!v->validate()) {
            ok = false;
            if (!firstBad) firstBad = v->focusTarget();
        }
    };
    // Fields in layout order, nested ones included.
    for (Field *f : findChildren<Field *>()) check(f);
    for (Validatable *v : _extra) check(v);
    if (firstBad) firstBad->setFocus(Qt::OtherFocusReason);
    return ok;
}

} // namespace uikit
