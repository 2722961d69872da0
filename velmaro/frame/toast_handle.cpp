#include "velmaro/frame/toast_handle.h"

#include "ui_kit/feedback/toast_host.h"
#include "velmaro/frame/navigator_key.h"

namespace velmaro {

void ToastHandle::hide() const {
    if (auto *host = navigatorKey().toastHost()) host->hide(_id);
}

} // namespace velmaro
