#pragma once

#include <QWidget>

class QVariantAnimation;

namespace uikit {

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
