#pragma once

#include "velmaro/frame/photo_loader.h"
#include "velmaro_core/models/user.h"

#include <QStringList>
#include <QWidget>

namespace uikit {
class CrossFade;
}

namespace velmaro {

// "MR" for Mario Rossi: the first character of each non-empty name part,
// upper-cased; "?" when both are empty.
QString userInitials(const User &user);
// The marker icons of a member, in order: flag (flagged), block (forceBlock),
// training-program mark (fendra).
QStringList userMarkerIcons(const User &user);

// The member's square avatar, a tile of 50 by 50 with radius 12: the photo
// when it has arrived, else the initials; the marker icons in a box astride
// the tile's bottom right corner, which the widget leaves room for.
class UserCircleAvatar : public QWidget {
    Q_OBJECT
public:
    explicit UserCircleAvatar(const User &user, QWidget *parent = nullptr);

    void setUser(const User &user);
    PhotoLoader::State photoState() const { return _loader->state(); }
    QString initials() const { return _initials; }
    QStringList markers() const { return _markers; }

    static constexpr int side = 50;
    // How far the marker box reaches past the tile, right and down.
    static constexpr int markerOverhang = 6;
    static constexpr int markerIconSize = 14;
    QRect tileRect() const { return {0, 0, side, side}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _showContent();

    PhotoLoader *_loader;
    uikit::CrossFade *_fade;
    QWidget *_marker;
    QString _initials;
    QString _shown;
    QStringList _markers;
};

} // namespace velmaro
