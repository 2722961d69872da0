#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace uikit {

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

} // namespace uikit
