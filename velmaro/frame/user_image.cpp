#include "velmaro/frame/user_image.h"

#include "ui_kit/controls/icon.h"
#include "ui_kit/layout/cross_fade.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/frame/app_progress_indicator.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velmaro {

namespace {
// The decoded photo, scaled to fit the box, corners rounded.
class PhotoView : public QWidget {
public:
    PhotoView(const QImage &img, QWidget *parent = nullptr) : QWidget(parent), _img(img) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize s = _img.size().scaled(size(), Qt::KeepAspectRatio);
        const QRectF r((width() - s.width()) / 2.0, (height() - s.height()) / 2.0, s.width(),
                       s.height());
        QPainterPath clip;
        clip.addRoundedRect(r, uikit::radius(), uikit::radius());
        p.setClipPath(clip);
        p.drawImage(r, _img);
    }

private:
    QImage _img;
};

// An empty photo slot: a soft rounded box with the person icon.
class Slot : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto &pal = uikit::themeColors();
        p.setPen(QPen(pal.border, 1));
        p.setBrush(pal.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), uikit::radius(),
                          uikit::radius());
    }
};

QWidget *placeholder() {
    auto *w = new Slot;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new uikit::Icon(QStringLiteral("user-round"), UserImage::placeholderSize,
                                 uikit::Role::mutedForeground),
                 0, Qt::AlignCenter);
    return w;
}
} // namespace

UserImage::UserImage(const User &user, QWidget *parent) : QWidget(parent) {
    setFixedSize(imageWidth, imageHeight);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _fade = new uikit::CrossFade(300);
    l->addWidget(_fade);
    _loader = new PhotoLoader(this);
    connect(_loader, &PhotoLoader::stateChanged, this, &UserImage::_showState);
    _fade->setWidget(placeholder());
    setUser(user);
}

void UserImage::setUser(const User &user) { _loader->setPath(user.imagePath); }

void UserImage::_showState() {
    switch (_loader->state()) {
    case PhotoLoader::State::loading: {
        auto *w = new QWidget;
        auto *l = new QVBoxLayout(w);
        l->addWidget(new AppProgressIndicator, 0, Qt::AlignCenter);
        _fade->setWidget(w);
        break;
    }
    case PhotoLoader::State::loaded:
        _fade->setWidget(new PhotoView(_loader->image()));
        break;
    case PhotoLoader::State::none:
    case PhotoLoader::State::failed:
        _fade->setWidget(placeholder());
        break;
    }
}

} // namespace velmaro
