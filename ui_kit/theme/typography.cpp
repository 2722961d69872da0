#include "ui_kit/theme/typography.h"

#include "ui_kit/theme/theme.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>

namespace uikit {

namespace {
struct StyleMetrics {
    int px;
    QFont::Weight weight;
};

StyleMetrics metrics(TextStyle s) {
    switch (s) {
    case TextStyle::h1:
        return {24, QFont::Medium};
    case TextStyle::h2:
        return {19, QFont::Medium};
    case TextStyle::h3:
        return {16, QFont::Medium};
    case TextStyle::h4:
        return {14, QFont::Medium};
    case TextStyle::large:
        return {16, QFont::Normal};
    case TextStyle::body:
        return {14, QFont::Normal};
    case TextStyle::label:
        return {13, QFont::Medium};
    case TextStyle::small:
        return {13, QFont::Normal};
    case TextStyle::caption:
        return {12, QFont::Normal};
    case TextStyle::figure:
        return {24, QFont::Bold};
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

} // namespace uikit
