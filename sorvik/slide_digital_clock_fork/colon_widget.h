#pragma once

#include "ui_kit/layout/painted_texts.h"

#include <QColor>
#include <QFont>
#include <QWidget>

class QTimer;
class QVariantAnimation;

namespace sorvik {

// The colon between hours and minutes: it fades out and in, a full cycle a second.
class ColonWidget : public QWidget, public uikit::PaintsTexts {
    Q_OBJECT
public:
    ColonWidget(const QString &text, const QFont &font, const QColor &color,
                QWidget *parent = nullptr);

    bool isColonVisible() const { return _visible; }
    qreal opacity() const { return _opacity; }

    static constexpr int blinkMs = 500;

    QSize sizeHint() const override;
    // Nothing while blinked out.
    QList<uikit::PaintedText> paintedTexts() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _flip();

    QString _text;
    QFont _font;
    QColor _color;
    bool _visible = true;
    qreal _opacity = 1;
    QTimer *_timer;
    QVariantAnimation *_fade;
};

} // namespace sorvik
