#pragma once

#include "ui_kit/theme.h"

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

// A turning arc for short waits inside buttons, rows and cards.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int size = 20, QWidget *parent = nullptr);
    void setColor(const QColor &c);
    QSize sizeHint() const override { return {_size, _size}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    int _size;
    std::optional<QColor> _color;
    QVariantAnimation *_anim;
};

// A grey placeholder block with a light sweeping across it, standing in for
// content that is loading. Give it a fixed size.
class Shimmer : public QWidget {
    Q_OBJECT
public:
    explicit Shimmer(QSize size = {}, int radius = 6, QWidget *parent = nullptr);
    void setRadius(int r);

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    int _radius;
    QVariantAnimation *_anim;
};

} // namespace uikit
