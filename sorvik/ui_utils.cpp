#include "sorvik/ui_utils.h"

#include "sorvik/navigator_key.h"
#include "ui_kit/feedback/toast_host.h"

#include <QDebug>

#include <optional>

namespace sorvik {

namespace {
void showToast(const QString &text, std::optional<std::chrono::milliseconds> duration) {
    uikit::ToastHost *host = navigatorKey().toastHost();
    if (!host) {
        qWarning().noquote() << text;
        return;
    }
    uikit::ToastContent toast;
    toast.variant = uikit::ToastContent::Variant::destructive;
    toast.title = QString::fromUtf8(UiUtils::destructiveTitle);
    toast.description = text;
    toast.selectable = true;
    if (duration) toast.duration = *duration;
    host->show(toast);
}
} // namespace

void UiUtils::showDestructiveToast(const QString &text) { showToast(text, std::nullopt); }

void UiUtils::showLastingDestructiveToast(const QString &text) {
    showToast(text, std::chrono::hours(24));
}

} // namespace sorvik
