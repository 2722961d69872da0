#include "ui_kit/layout/cross_fade.h"

#include "ui_kit/theme/animations.h"

#include <QPainter>
#include <QPixmap>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace uikit {

namespace {
// The old content's picture, fading out on top of the new content.
class FadeLayer : public QWidget {
public:
    FadeLayer(const QPixmap &pm, int ms, QWidget *parent) : QWidget(parent), _pm(pm) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(QRect(QPoint(0, 0), parent->size()));
        auto *a = new QVariantAnimation(this);
        a->setStartValue(1.0);
        a->setEndValue(0.0);
        a->setDuration(ms);
        a->setEasingCurve(QEasingCurve::InOutQuad);
        connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            _opacity = v.toReal();
            update();
        });
        connect(a, &QVariantAnimation::finished, this, &QObject::deleteLater);
        show();
        raise();
        a->start();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setOpacity(_opacity);
        p.drawPixmap(0, 0, _pm);
    }

private:
    QPixmap _pm;
    qreal _opacity = 1;
};
} // namespace

CrossFade::CrossFade(int durationMs, QWidget *parent) : QWidget(parent), _ms(durationMs) {
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
}

void CrossFade::setWidget(QWidget *w) {
    QPointer<QWidget> old = _current;
    const int ms = animationMs(_ms);
    QPixmap snapshot;
    if (old && ms > 0 && isVisible() && old->isVisible()) snapshot = old->grab();
    if (old) {
        _layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    _current = w;
    if (w) {
        _layout->addWidget(w);
        w->show();
    }
    if (!snapshot.isNull()) new FadeLayer(snapshot, ms, this);
}

} // namespace uikit
