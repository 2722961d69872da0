#pragma once

#include "ui_kit/layout/painted_texts.h"

#include <QColor>
#include <QFont>
#include <QWidget>

class QVariantAnimation;

namespace sorvik {

// A text that slides to its new value: the new text rises from below while the
// old one sinks out, both clipped to the widget's own box.
class SpinnerText : public QWidget, public uikit::PaintsTexts {
    Q_OBJECT
public:
    SpinnerText(const QString &text, const QFont &font, const QColor &color,
                QWidget *parent = nullptr);

    // A text equal to the last one given starts nothing.
    void setText(const QString &text);

    const QString &shownText() const { return _shown; }
    const QFont &textFont() const { return _font; }
    const QString &incomingText() const { return _incoming; }
    bool isSpinning() const;
    // The eased value of the slide, 0 at rest.
    qreal progress() const { return _value; }

    static constexpr int slideMs = 500;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // While it slides, the text rising first, then the one sinking out.
    QList<uikit::PaintedText> paintedTexts() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _finishSlide();

    QString _shown;
    QString _incoming;
    QString _target; // the text given last
    QFont _font;
    QColor _color;
    qreal _value = 0;
    QVariantAnimation *_spinTextAnimationController;
};

} // namespace sorvik
