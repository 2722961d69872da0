#include "velmaro/frame/ui_utils.h"

#include "velmaro/frame/app_progress_indicator.h"
#include "velmaro/frame/navigator_key.h"
#include "ui_kit/button.h"
#include "ui_kit/sheet.h"
#include "ui_kit/theme.h"
#include "ui_kit/toast.h"
#include "velmaro_core/util/errors.h"

#include <QPointer>

using namespace std::chrono_literals;

namespace velmaro {

namespace {
ToastHandle show(const uikit::ToastSpec &spec) {
    auto *host = navigatorKey().toastHost();
    if (!host) {
        qWarning() << "toast without a window:" << spec.title;
        delete spec.descriptionWidget;
        return {};
    }
    return ToastHandle(host->show(spec));
}
} // namespace

void ToastHandle::hide() const {
    if (auto *host = navigatorKey().toastHost()) host->hide(_id);
}

ToastHandle UiUtils::showDestructiveToast(std::exception_ptr error) {
    return showDestructiveToast(errorText(error));
}

ToastHandle UiUtils::showDestructiveToast(const std::exception &error) {
    return showDestructiveToast(errorText(error));
}

ToastHandle UiUtils::showDestructiveToast(const QString &text) {
    uikit::ToastSpec spec;
    spec.variant = uikit::ToastSpec::Variant::destructive;
    spec.title = QString::fromUtf8(destructiveTitle);
    spec.description = text;
    spec.selectable = true;
    return show(spec);
}

ToastHandle UiUtils::showValidToast(const QString &text) {
    uikit::ToastSpec spec;
    spec.title = text;
    spec.background = uikit::lightSlate().palette.success;
    spec.titleColor = QColor(Qt::white);
    return show(spec);
}

ToastHandle UiUtils::showLoadingToast(const QString &text, bool autoDismiss) {
    uikit::ToastSpec spec;
    spec.title = text;
    // Black on the light toast; the dark theme's text colour on the dark one.
    spec.titleColor = uikit::Theme::instance().isDark() ? uikit::themeColors().popoverForeground
                                                        : QColor(Qt::black);
    spec.descriptionWidget = new AppProgressIndicator(loadingBarWidth);
    spec.descriptionGap = 10;
    spec.duration = autoDismiss ? std::chrono::milliseconds(5s) : std::chrono::milliseconds(24h);
    return show(spec);
}

void UiUtils::hideToast() {
    if (auto *host = navigatorKey().toastHost()) host->hide();
}

QCoro::Task<void> UiUtils::showConfirmDialog(std::function<QCoro::Task<void>()> action, const QString &text,
                                             std::optional<bool> valid) {
    if (!navigatorKey().window()) {
        qWarning() << "confirm dialog without a window";
        co_return;
    }
    auto *dialog = new uikit::Dialog(navigatorKey().window(), QStringLiteral("Conferma azione"), text);
    dialog->setFooterGap(8);
    const bool primary = valid.value_or(false);
    uikit::Button *confirm = dialog->addAction(
        QStringLiteral("Conferma"), primary ? uikit::Button::Variant::primary : uikit::Button::Variant::destructive);
    QPointer<uikit::Button> button(confirm);
    QObject::connect(confirm, &QPushButton::clicked, dialog, [action, button]() -> void {
        // The action runs once at a time: a second press while it runs does nothing.
        if (!button || button->isLoading()) return;
        button->setLoading(true);
        [](std::function<QCoro::Task<void>()> action, QPointer<uikit::Button> button) -> QCoro::Task<void> {
            try {
                co_await action();
            } catch (...) {
                UiUtils::showDestructiveToast(std::current_exception());
            }
            if (button) button->setLoading(false);
        }(action, button);
    });
    co_await dialog->openAndWait();
}

} // namespace velmaro
