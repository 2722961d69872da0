#pragma once

#include "ui_kit/layout/painted_texts.h"

#include <QStringList>
#include <QWidget>

namespace uikit {

// The steps of a wizard: numbered circles with labels, joined by lines; done
// steps show a check, the current one is filled.
class Stepper : public QWidget, public PaintsTexts {
    Q_OBJECT
public:
    explicit Stepper(const QStringList &steps = {}, QWidget *parent = nullptr);
    void setSteps(const QStringList &steps);
    void setCurrent(int index);
    int current() const { return _current; }
    QSize sizeHint() const override;
    QList<PaintedText> paintedTexts() const override;

signals:
    // A click on a done step (wizards may let the user go back).
    void stepClicked(int index);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QList<QRect> _stepRects() const;
    QStringList _steps;
    int _current = 0;
};

} // namespace uikit
