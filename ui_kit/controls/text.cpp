#include "ui_kit/controls/text.h"

#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"

#include <QEvent>

namespace uikit {

Text::Text(const QString &text, TextStyle style, Role role, QWidget *parent)
    : QLabel(text, parent), _style(style), _role(role) {
    setFont(uikit::font(_style));
    applyColor();
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        setFont(_weight ? uikit::font(_style, *_weight) : uikit::font(_style));
        applyColor();
    });
}

void Text::setTextStyle(TextStyle style) {
    _style = style;
    setFont(_weight ? uikit::font(_style, *_weight) : uikit::font(_style));
}

void Text::setRole(Role role) {
    _role = role;
    _color.reset();
    applyColor();
}

void Text::setColor(const QColor &color) {
    _color = color;
    applyColor();
}

void Text::setWeight(QFont::Weight weight) {
    _weight = weight;
    setFont(uikit::font(_style, weight));
}

void Text::setSelectable(bool on) {
    setTextInteractionFlags(on ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                               : Qt::NoTextInteraction);
    if (on)
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
}

void Text::changeEvent(QEvent *e) {
    QLabel::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) applyColor();
}

void Text::applyColor() {
    QPalette pal = palette();
    QColor c = _color ? *_color : Theme::instance().color(_role);
    if (!isEnabled()) c = withAlpha(c, 0.5);
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    setPalette(pal);
}

} // namespace uikit
