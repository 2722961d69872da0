#pragma once

#include <QWidget>

namespace velmaro {

// A list row of the course pages: a thin bottom border, a tint under the
// mouse, and a tap anywhere on it (buttons inside it keep their own presses).
class TappableRow : public QWidget {
    Q_OBJECT
public:
    explicit TappableRow(QWidget *parent = nullptr);

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
};

} // namespace velmaro
