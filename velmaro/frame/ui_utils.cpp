#include "velmaro/frame/ui_utils.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/feedback/toast_host.h"
#include "ui_kit/overlays/dialog.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/frame/app_progress_indicator.h"
#include "velmaro/frame/navigator_key.h"
#include "velmaro_core/util/user_text.h"

#include <QPointer>

namespace velmaro {

ToastHandle UiUtils::showToast(const uikit::ToastContent &content) {
    auto *host = navigatorKey().toastHost();
    if (!host) {
        qWarning() << "toast without a window:" << content.title;
        delete content.descriptionWidget;
        return {};
    }
    return ToastHandle(host->show(content));
}

ToastHandle UiUtils::showDestructiveToast(std::exception_ptr error) {
    return showDestructiveToast(userText(error));
}

ToastHandle UiUtils::showDestructiveToast(const std::exception &error) {
    return showDestructiveToast(userText(error));
}

ToastHandle UiUtils::showDestructiveToast(const QString &text, std::chrono::milliseconds duration) {
    uikit::ToastContent content;
    content.duration = duration;
    content.variant = uikit::ToastContent::Variant::destructive;
    content.title = QString::fromUtf8(destructiveTitle);
    content.description = text;
    content.selectable = true;
    return showToast(content);
}

ToastHandle UiUtils::showValidToast(const QString &text) {
    uikit::ToastContent content;
    content.title = text;
    // The kit's green (0x16A34A) is 3.3:1 under white: a shade darker reads.
    content.background = QColor(0x12883E);
    content.titleColor = QColor(Qt::white);
    return showToast(content);
}

ToastHandle UiUtils::showHintToast(const QString &text) {
    uikit::ToastContent content;
    content.title = text;
    return showToast(content);
}

ToastHandle UiUtils::showLoadingToast(const QString &text, bool autoDismiss) {
    uikit::ToastContent content;
    content.title = text;
    // Black on the light toast; the dark theme's text colour on the dark one.
    content.lightTitleColor = QColor(Qt::black);
    content.descriptionWidget = new AppProgressIndicator(loadingBarWidth);
    content.descriptionGap = 10;
    content.duration = autoDismiss ? toastDuration : lastingToastDuration;
    return showToast(content);
}

void UiUtils::hideToast() {
    if (auto *host = navigatorKey().toastHost()) host->hide();
}

QCoro::Task<void> UiUtils::showConfirmDialog(std::function<QCoro::Task<void>()> action,
                                             const QString &text, std::optional<bool> valid) {
    if (!navigatorKey().window()) {
        qWarning() << "confirm dialog without a window";
        co_return;
    }
    auto *dialog =
        new uikit::Dialog(navigatorKey().window(), QStringLiteral("Conferma azione"), text);
    dialog->setFooterGap(8);
    const bool primary = valid.value_or(false);
    uikit::Button *confirm = dialog->addAction(QStringLiteral("Conferma"),
                                               primary ? uikit::Button::Variant::primary
                                                       : uikit::Button::Variant::destructive);
    QPointer<uikit::Button> button(confirm);
    QObject::connect(confirm, &QPushButton::clicked, dialog, [action, button]() -> void {
        // The action runs once at a time: a second press while it runs does nothing.
        if (!button || button->isLoading()) return;
        button->setLoading(true);
        [](std::function<QCoro::Task<void>()> run,
           QPointer<uikit::Button> pressed) -> QCoro::Task<void> {
            try {
                co_await run();
            } catch (...) {
                UiUtils::showDestructiveToast(std::current_exception());
            }
            if (pressed) pressed->setLoading(false);
        }(action, button);
    });
    co_await dialog->openAndWait();
}

} // namespace velmaro
