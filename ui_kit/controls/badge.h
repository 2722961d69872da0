#pragma once

#include "ui_kit/layout/painted_texts.h"

#include <QWidget>

#include <optional>

namespace uikit {

// A small pill with a short text (and an optional icon before it).
class Badge : public QWidget, public PaintsTexts {
    Q_OBJECT
public:
    enum class Variant { primary, secondary, outline, destructive, success, warning, muted };

    explicit Badge(const QString &text = {}, Variant variant = Variant::secondary,
                   QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return _text; }
    void setVariant(Variant v);
    Variant variant() const { return _variant; }
    void setIconName(const QString &name);
    // Text size in pixels (12 by default).
    void setPixelSize(int px);
    void setWeight(int weight);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QList<PaintedText> paintedTexts() const override;

    struct Colors {
        QColor background, foreground, border;
    };
    static Colors colors(Variant v);
    // Colours of its own in place of the variant's (none goes back to them).
    void setColors(std::optional<Colors> colors);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont _font() const;
    Colors _colorsInForce() const { return _colors ? *_colors : colors(_variant); }
    QRectF _box() const;

    QString _text;
    Variant _variant;
    QString _iconName;
    int _px = 12;
    int _weight = 500;
    std::optional<Colors> _colors;
};

} // namespace uikit
