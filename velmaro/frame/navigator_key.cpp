#include "velmaro/frame/navigator_key.h"

#include "ui_kit/feedback/toast_host.h"
#include "ui_kit/overlays/overlay.h"

namespace velmaro {

void NavigatorKey::install(QWidget *window) {
    _window = window ? window->window() : nullptr;
    if (_window && !uikit::ToastHost::of(_window)) new uikit::ToastHost(_window);
}

uikit::ToastHost *NavigatorKey::toastHost() const { return uikit::ToastHost::of(_window); }

void NavigatorKey::pop(const QVariant &result) {
    if (auto *top = uikit::Overlay::topmost(_window)) top->done(result);
}

NavigatorKey &navigatorKey() {
    static NavigatorKey key;
    return key;
}

} // namespace velmaro
