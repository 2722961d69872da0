#pragma once

#include "ui_kit/theme/palette.h"

#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace uikit {

// A thin bar: determinate (0..1) or indeterminate (a segment sweeping across).
class ProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget *parent = nullptr);

    void setIndeterminate(bool on);
    bool isIndeterminate() const { return _indeterminate; }
    void setValue(qreal fraction);
    qreal value() const { return _value; }
    void setBarHeight(int px);
    void setColor(const QColor &c);
    void setRole(Role r);
    QColor color() const;

    QSize sizeHint() const override { return {160, _height}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    bool _indeterminate = true;
    qreal _value = 0;
    int _height = 4;
    Role _role = Role::primary;
    std::optional<QColor> _color;
    QVariantAnimation *_anim;
};

} // namespace uikit
