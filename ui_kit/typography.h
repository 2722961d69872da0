#pragma once

#include "ui_kit/theme.h"

#include <QFont>
#include <QLabel>

#include <optional>

namespace uikit {

enum class TextStyle {
    h1,      // page titles
    h2,      // section titles
    h3,      // card and sheet titles
    h4,      // small headings
    large,   // emphasised body
    body,    // default text
    label,   // field labels, medium weight
    small,   // secondary lines
    caption, // badges, hints
    figure,  // large numbers on cards
};

// The font of a text style, in the theme's family.
QFont font(TextStyle style);
// Same family and size, another weight (QFont::Medium = 500, QFont::Bold = 700).
QFont font(TextStyle style, QFont::Weight weight);

// The text laid out at a width, cut to at most maxLines lines; the last kept
// line ends with "…" when text was cut.
QString elideLines(const QString &text, const QFont &font, int width, int maxLines);

// A label in a text style and a palette role that follows theme changes.
// Muted secondary text: Text(s, TextStyle::small, Role::mutedForeground).
class Text : public QLabel {
    Q_OBJECT
public:
    explicit Text(const QString &text = {}, TextStyle style = TextStyle::body,
                  Role role = Role::foreground, QWidget *parent = nullptr);

    void setTextStyle(TextStyle style);
    void setRole(Role role);
    // A fixed colour instead of a role (e.g. white text on a coloured badge).
    void setColor(const QColor &color);
    void setWeight(QFont::Weight weight);
    // Lets the user select and copy the text.
    void setSelectable(bool on);

protected:
    void changeEvent(QEvent *e) override;

private:
    void applyColor();

    TextStyle _style;
    Role _role;
    std::optional<QColor> _color;
    std::optional<QFont::Weight> _weight;
};

} // namespace uikit
