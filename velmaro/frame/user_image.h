#pragma once

#include "velmaro/frame/photo_loader.h"
#include "velmaro_core/models/user.h"

#include <QWidget>

namespace uikit {
class CrossFade;
}

namespace velmaro {

// The member's photo, 300 by 200: a person placeholder without a photo or
// when it cannot be loaded, a progress bar while it loads.
class UserImage : public QWidget {
    Q_OBJECT
public:
    explicit UserImage(const User &user, QWidget *parent = nullptr);

    // Shows another member (or the same one after edits); fetches only when
    // the photo's path changed.
    void setUser(const User &user);
    PhotoLoader::State state() const { return _loader->state(); }

    static constexpr int imageWidth = 300, imageHeight = 200, placeholderSize = 100;

private:
    void _showState();

    PhotoLoader *_loader;
    uikit::CrossFade *_fade;
};

} // namespace velmaro
