#pragma once

#include <QWidget>

namespace uikit {

// A horizontal slider over a real range: a track filled up to the value and a
// round thumb. A press or drag anywhere on it moves the thumb to the pointer,
// so the value is continuous (37.5 is a value like any other); the arrow keys
// step by one hundredth of the range.
class Slider : public QWidget {
    Q_OBJECT
public:
    explicit Slider(double minimum = 0, double maximum = 100, QWidget *parent = nullptr);

    double value() const { return _value; }
    // Clamped to the range; tells nobody.
    void setValue(double value);
    double minimum() const { return _min; }
    double maximum() const { return _max; }

    // Where a point of the widget puts the value (tests press there).
    QPoint pointFor(double value) const;

    QSize sizeHint() const override { return {200, kHeight}; }
    QSize minimumSizeHint() const override { return {60, kHeight}; }

    static constexpr int kHeight = 24;

signals:
    // Each change made by the user, as it happens.
    void moved(double value);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void focusInEvent(QFocusEvent *) override;

private:
    QRectF _track() const;
    void _moveTo(double value);
    double _valueAt(qreal x) const;

    double _min, _max, _value;
    bool _dragging = false;
    bool _keyboardFocus = false;
};

} // namespace uikit
