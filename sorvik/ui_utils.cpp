#include "sorvik/ui_utils.h"

#include "sorvik/navigator_key.h"
#include "ui_kit/feedback/toast_host.h"

#include <QDebug>

namespace sorvik {

void UiUtils::showDestructiveToast(const QString &text) {
    uikit::ToastHost *host = navigatorKey().toastHost();
    if (!host) {
        qWarning().noquote() << text;
        return;
    }
    uikit::ToastSpec toast;
    toast.variant = uikit::ToastSpec::Variant::destructive;
    toast.title = QString::fromUtf8(destructiveTitle);
    toast.description = text;
    toast.selectable = true;
    host->show(toast);
}

} // namespace sorvik
