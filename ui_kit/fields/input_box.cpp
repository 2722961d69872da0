#include "ui_kit/fields/input_box.h"

#include "ui_kit/controls/icon.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace uikit {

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
    if (watched == _edit &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut ||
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

} // namespace uikit
