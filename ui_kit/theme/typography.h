#pragma once

#include <QFont>
#include <QString>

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

} // namespace uikit
