#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace uikit {

// An on/off switch with an optional label on its right.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(const QString &label = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void checkStateSet() override;
    void nextCheckState() override;
    void focusInEvent(QFocusEvent *) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    void _animateTo(bool on);
    qreal _pos = 0; // 0 off .. 1 on
    QVariantAnimation *_anim;
    bool _keyboardFocus = false;
};

} // namespace uikit
