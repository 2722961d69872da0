#include "ui_kit/typography.h"

#include <QEvent>
#include <QTextLayout>

namespace uikit {

namespace {
struct StyleMetrics {
    int px;
    QFont::Weight weight;
};

StyleMetrics metrics(TextStyle s) {
    switch (s) {
    case TextStyle::h1: return {24, QFont::Medium};
    case TextStyle::h2: return {19, QFont::Medium};
    case TextStyle::h3: return {16, QFont::Medium};
    case TextStyle::h4: return {14, QFont::Medium};
    case TextStyle::large: return {16, QFont::Normal};
    case TextStyle::body: return {14, QFont::Normal};
    case TextStyle::label: return {13, QFont::Medium};
    case TextStyle::small: return {13, QFont::Normal};
    case TextStyle::caption: return {12, QFont::Normal};
    case TextStyle::figure: return {24, QFont::Bold};
    }
    return {14, QFont::Normal};
}
} // namespace

QString elideLines(const QString &text, const QFont &font, int width, int maxLines) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (int(lines.size()) == maxLines - 1) {
            // The last line takes the rest, elided.
            const QString rest = text.mid(line.textStart());
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

QFont font(TextStyle style) { return font(style, metrics(style).weight); }

QFont font(TextStyle style, QFont::Weight weight) {
    QFont f(Theme::instance().data().fontFamily);
    f.setPixelSize(metrics(style).px);
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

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
    if (on) setCursor(Qt::IBeamCursor);
    else unsetCursor();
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
