#include "sorvik/navigator_key.h"

#include "ui_kit/feedback/toast_host.h"

namespace sorvik {

void NavigatorKey::install(QWidget *window) {
    _window = window;
    if (window && !uikit::ToastHost::of(window)) new uikit::ToastHost(window);
}

uikit::ToastHost *NavigatorKey::toastHost() const { return uikit::ToastHost::of(_window); }

NavigatorKey &navigatorKey() {
    static NavigatorKey key;
    return key;
}

} // namespace sorvik
