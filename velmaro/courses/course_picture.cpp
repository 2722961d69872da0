#include "velmaro/courses/course_picture.h"

#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/paint.h"
#include "ui_kit/theme/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace velmaro {

CoursePicture::CoursePicture(QSize size, int iconSize, QWidget *parent)
    : QWidget(parent), _iconSize(iconSize) {
    setFixedSize(size);
    connect(&uikit::Theme::instance(), &uikit::Theme::changed, this, qOverload<>(&QWidget::update));
}

QImage CoursePicture::decode(const std::optional<QString> &encoded) {
    if (!encoded || encoded->isEmpty()) return {};
    const auto bytes = QByteArray::fromBase64Encoding(encoded->toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) return {};
    return QImage::fromData(*bytes);
}

void CoursePicture::setEncodedImage(const std::optional<QString> &encoded) {
    _image = decode(encoded);
    update();
}

void CoursePicture::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const uikit::Palette &pal = uikit::themeColors();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal r = uikit::radius();
    QPainterPath clip;
    clip.addRoundedRect(box, r, r);
    if (_image.isNull()) {
        p.fillPath(clip, uikit::withAlpha(pal.primary, 0.06));
        p.setPen(QPen(uikit::withAlpha(pal.primary, 0.12), 1));
        p.drawPath(clip);
        const QPixmap icon =
            uikit::iconPixmap(QStringLiteral("dumbbell"), uikit::withAlpha(pal.primary, 0.45),
                              _iconSize, devicePixelRatioF());
        p.drawPixmap((width() - _iconSize) / 2, (height() - _iconSize) / 2, icon);
        return;
    }
    // Fills the box, cut to it, the middle kept.
    uikit::paintCover(p, box, _image, r);
}

} // namespace velmaro
