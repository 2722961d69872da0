#pragma once

#include <QFrame>

namespace uikit {

// A 1-pixel line in the border colour.
class Separator : public QFrame {
    Q_OBJECT
public:
    explicit Separator(Qt::Orientation o = Qt::Horizontal, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Qt::Orientation _o;
};

} // namespace uikit
