#pragma once

#include "ui_kit/layout/painted_texts.h"

#include <QStringList>
#include <QWidget>

namespace velmaro {

// The steps of the new-sale wizard side by side: a round badge with the
// step's icon and its label beside it, lines between them. Steps behind the
// current one show a green check, the current one the program's primary
// colour, the later ones are muted.
class ShadStepper : public QWidget, public uikit::PaintsTexts {
    Q_OBJECT
public:
    struct Step {
        QString label;
        QString icon;
    };

    ShadStepper(QList<Step> steps, int current, QWidget *parent = nullptr);

    void setCurrent(int index);
    int current() const { return _current; }
    const QList<Step> &steps() const { return _steps; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int badgeSize = 45, iconSize = 20, lineGap = 15, labelGap = 10;

    QList<uikit::PaintedText> paintedTexts() const override { return _draw(nullptr); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    // Paints the steps when given a painter; their labels either way.
    QList<uikit::PaintedText> _draw(QPainter *p) const;
    QFont _labelFont(bool current) const;

    QList<Step> _steps;
    int _current;
};

} // namespace velmaro
