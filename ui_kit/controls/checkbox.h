#pragma once

#include <QAbstractButton>

namespace uikit {

// A check box with an optional label on its right.
class Checkbox : public QAbstractButton {
    Q_OBJECT
public:
    explicit Checkbox(const QString &label = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    bool _keyboardFocus = false;
};

} // namespace uikit
