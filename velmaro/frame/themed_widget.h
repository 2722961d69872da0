#pragma once

#include <QWidget>

class QPainter;

namespace velmaro {

// A widget that paints itself from the theme's colours, antialiased, and
// repaints whenever the theme changes.
class ThemedWidget : public QWidget {
public:
    explicit ThemedWidget(QWidget *parent = nullptr);

protected:
    virtual void paint(QPainter &p) = 0;
    void paintEvent(QPaintEvent *) final;
};

} // namespace velmaro
