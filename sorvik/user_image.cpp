#include "sorvik/user_image.h"

#include "ui_kit/controls/icon.h"
#include "ui_kit/feedback/progress_bar.h"
#include "ui_kit/layout/cross_fade.h"
#include "velmaro_core/repositories/file_repository.h"
#include "velmaro_core/util/errors.h"

#include <QDebug>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace sorvik {

namespace {
// The decoded photo, scaled down to fit and centred.
class Photo : public QWidget {
public:
    static constexpr int cornerRadius = 12;
    explicit Photo(QImage image) : _image(std::move(image)) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box; // the photo box's rounded corners
        box.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        p.setClipPath(box);
        QSize s = _image.size();
        if (s.width() > width() || s.height() > height()) s.scale(size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s),
                    _image);
    }

private:
    QImage _image;
};

QWidget *centred(QWidget *content) {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(content, 0, Qt::AlignCenter);
    return box;
}
} // namespace

UserImage::UserImage(const velmaro::User &user, Fetch fetch, QWidget *parent) : QWidget(parent) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _fade = new uikit::CrossFade(fadeMs);
    l->addWidget(_fade);
    setUser(user, std::move(fetch));
}

void UserImage::setUser(const velmaro::User &user, Fetch fetch) {
    _fetch = fetch ? std::move(fetch) : Fetch(&velmaro::FileRepository::get);
    // A photo still on its way is the previous member's.
    const quint64 load = ++_loads;
    if (!user.imagePath || user.imagePath->isEmpty()) {
        // The placeholder already shown stays: nothing to build again.
        if (_state != State::none || !_fade->widget()) _show(State::none);
        return;
    }
    _show(State::loading);
    _load(*user.imagePath, load);
}

QCoro::Task<void> UserImage::_load(QString path, quint64 load) {
    QPointer<UserImage> self(this);
    QImage image;
    try {
        const QByteArray bytes = co_await _fetch(path);
        image = QImage::fromData(bytes);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Photo" << path << "not fetched:" << velmaro::errorText(e);
    }
    if (!self || load != _loads) co_return;
    _show(image.isNull() ? State::failed : State::loaded, image);
}

void UserImage::_show(State state, const QImage &image) {
    _state = state;
    switch (state) {
    case State::loading: {
        auto *bar = new uikit::ProgressBar;
        bar->setFixedWidth(progressWidth);
        bar->setBarHeight(2);
        _fade->setWidget(centred(bar));
        break;
    }
    case State::loaded:
        _fade->setWidget(new Photo(image));
        break;
    case State::none:
    case State::failed:
        _fade->setWidget(centred(new uikit::Icon(QStringLiteral("user-round"), placeholderSize,
                                                 uikit::Role::mutedForeground)));
        break;
    }
    emit stateChanged(state);
}

} // namespace sorvik
