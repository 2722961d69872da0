#include "ui_kit/feedback/looping_animation.h"

#include "ui_kit/theme/animations.h"
#include "ui_kit/theme/theme.h"

#include <QVariantAnimation>
#include <QWidget>

namespace uikit {

QVariantAnimation *loop(QWidget *owner, int ms) {
    auto *a = new QVariantAnimation(owner);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(ms);
    a->setLoopCount(-1);
    QObject::connect(a, &QVariantAnimation::valueChanged, owner, qOverload<>(&QWidget::update));
    QObject::connect(&Theme::instance(), &Theme::changed, owner, qOverload<>(&QWidget::update));
    return a;
}

void runWhileShown(QVariantAnimation *a, bool shown) {
    if (shown && animationsEnabled())
        a->start();
    else
        a->stop();
}

// Where the animation stands; a fixed pleasant frame when animations are off.
qreal phase(const QVariantAnimation *a, qreal still) {
    return a->state() == QAbstractAnimation::Running ? a->currentValue().toReal() : still;
}

} // namespace uikit
