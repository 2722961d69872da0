#include "velmaro/frame/user_circle_avatar.h"

#include "ui_kit/layout/cross_fade.h"
#include "ui_kit/layout/laid_over.h"
#include "ui_kit/layout/painted_texts.h"
#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/paint.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/frame/app_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velmaro {

namespace {
constexpr qreal kRadius = 12;
constexpr int kMarkerGap = 3, kMarkerPad = 2;
constexpr int kMarkerIcon = UserCircleAvatar::markerIconSize;

class InitialsView : public QWidget, public uikit::PaintsTexts {
public:
    explicit InitialsView(const QString &text) : _text(text) {}

    QList<uikit::PaintedText> paintedTexts() const override {
        QFont f(uikit::Theme::instance().data().fontFamily);
        f.setPixelSize(15);
        f.setWeight(QFont::DemiBold);
        return {{_text, rect(), f, AppColors::primary(), Qt::AlignCenter}};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        p.fillPath(clip, uikit::withAlpha(AppColors::primary(), 0.12));
        for (const uikit::PaintedText &t : paintedTexts())
            uikit::drawPainted(p, t);
    }

private:
    QString _text;
};

class PhotoSquare : public QWidget {
public:
    explicit PhotoSquare(const QImage &img) : _img(img) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Cover the square, cropping the longer side.
        uikit::paintCover(p, QRectF(rect()), _img, kRadius);
    }

private:
    QImage _img;
};

// The box of white marker icons on the avatar's corner.
class MarkerBadge : public QWidget {
public:
    void setIcons(const QStringList &icons) {
        _icons = icons;
        const int w =
            int(icons.size()) * kMarkerIcon + std::max(0, int(icons.size()) - 1) * kMarkerGap;
        setFixedSize(w + 2 * kMarkerPad + 3, kMarkerIcon + 2 * kMarkerPad + 3);
        setVisible(!icons.isEmpty());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(AppColors::primary());
        p.drawRoundedRect(box, 10, 10);
        qreal x = box.left() + kMarkerPad + 0.75;
        const QColor iconColor(Qt::white);
        for (const QString &name : _icons) {
            p.drawPixmap(QPointF(x, box.top() + kMarkerPad + 0.75),
                         uikit::iconPixmap(name, iconColor, kMarkerIcon, devicePixelRatioF()));
            x += kMarkerIcon + kMarkerGap;
        }
    }

private:
    QStringList _icons;
};

QString firstUpper(const std::optional<QString> &s) {
    if (!s || s->isEmpty()) return {};
    // One user-perceived character (a surrogate pair stays whole).
    const int n = s->at(0).isHighSurrogate() && s->size() > 1 ? 2 : 1;
    return s->left(n).toUpper();
}
} // namespace

QString userInitials(const User &user) {
    const QString out = firstUpper(user.name) + firstUpper(user.surname);
    return out.isEmpty() ? QStringLiteral("?") : out;
}

QStringList userMarkerIcons(const User &user) {
    QStringList icons;
    if (user.flagged.value_or(0) == 1) icons << QStringLiteral("flag");
    if (user.forceBlock.value_or(0) == 1) icons << QStringLiteral("ban");
    if (user.fendra.value_or(0) == 1) icons << QStringLiteral("dumbbell");
    return icons;
}

UserCircleAvatar::UserCircleAvatar(const User &user, QWidget *parent) : QWidget(parent) {
    setFixedSize(side + markerOverhang, side + markerOverhang);
    _fade = new uikit::CrossFade(250, this);
    _fade->setGeometry(tileRect());
    auto *marker = new MarkerBadge;
    marker->setParent(this);
    uikit::setLaidOver(marker);
    _marker = marker;
    _loader = new PhotoLoader(this);
    connect(_loader, &PhotoLoader::stateChanged, this, &UserCircleAvatar::_showContent);
    connect(&uikit::Theme::instance(), &uikit::Theme::changed, this, qOverload<>(&QWidget::update));
    setUser(user);
}

void UserCircleAvatar::setUser(const User &user) {
    _initials = userInitials(user);
    _markers = userMarkerIcons(user);
    auto *marker = static_cast<MarkerBadge *>(_marker);
    marker->setIcons(_markers);
    // Astride the tile's bottom right corner, below the initials.
    marker->move(width() - marker->width(), height() - marker->height());
    marker->raise();
    _loader->setPath(user.imagePath);
    _showContent();
}

void UserCircleAvatar::_showContent() {
    // Loading, no path and no bytes all show the initials.
    const bool photo = _loader->state() == PhotoLoader::State::loaded;
    const QString key =
        photo ? QStringLiteral("photo:") + QString::number(_loader->image().cacheKey())
              : QStringLiteral("initials:") + _initials;
    if (key == _shown) return;
    _shown = key;
    if (photo)
        _fade->setWidget(new PhotoSquare(_loader->image()));
    else
        _fade->setWidget(new InitialsView(_initials));
    _marker->raise();
}

void UserCircleAvatar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor bg = uikit::Theme::instance().isDark()
                          ? uikit::themeColors().primary
                          : uikit::withAlpha(AppColors::primary(), 0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(tileRect()), kRadius, kRadius);
}

} // namespace velmaro
