#pragma once

#include "ui_kit/theme/palette.h"

#include <QWidget>

namespace velmaro {

// A rounded box faintly tinted with a colour of the theme, with an optional
// border of the same colour: the badges and chips of the course pages.
class TintBox : public QWidget {
    Q_OBJECT
public:
    explicit TintBox(uikit::Role role = uikit::Role::primary, qreal fill = 0.1, qreal border = 0,
                     qreal radius = 6, QWidget *parent = nullptr);
    // A fixed colour instead of the role.
    void setColor(const QColor &color);
    void setTint(qreal fill, qreal border);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    uikit::Role _role;
    QColor _color;
    qreal _fill, _border, _radius;
};

} // namespace velmaro
