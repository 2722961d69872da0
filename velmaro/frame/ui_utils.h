#pragma once

#include "velmaro/frame/toast_handle.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace uikit {
struct ToastContent;
}

namespace velmaro {

// Telling the user something from anywhere in the program: toasts (one at a
// time for the whole program) and the confirmation dialog.
class UiUtils {
public:
    static constexpr auto destructiveTitle = "Ops! Qualcosa è andato storto ";

    // Red toast; the description is the error's reason as the desk reads it
    // (userText), selectable; the technical text goes to the console.
    static ToastHandle showDestructiveToast(std::exception_ptr error);
    static ToastHandle showDestructiveToast(const std::exception &error);
    static ToastHandle showDestructiveToast(const QString &text,
                                            std::chrono::milliseconds duration = toastDuration);
    // Green toast with a white title.
    static ToastHandle showValidToast(const QString &text);
    // A hint of what the user still has to do (a required field left empty):
    // the text as the plain toast's title, no failure heading.
    static ToastHandle showHintToast(const QString &text);
    // A title over a progress bar; without autoDismiss it stays 24 hours,
    // until hidden or replaced.
    static ToastHandle showLoadingToast(const QString &text, bool autoDismiss = true);
    // Any other toast, in place of the one on screen.
    static ToastHandle showToast(const uikit::ToastContent &content);
    // Removes whatever toast is on screen.
    static void hideToast();

    // "Conferma azione" with the text and one button "Conferma" (primary when
    // valid is true, destructive otherwise). Pressing it runs the action and
    // waits for it; the action closes the dialog itself (navigatorKey().pop()).
    // Resolves when the dialog is closed.
    static QCoro::Task<void> showConfirmDialog(std::function<QCoro::Task<void>()> action,
                                               const QString &text,
                                               std::optional<bool> valid = std::nullopt);

    static constexpr int loadingBarWidth = 500;
    static constexpr std::chrono::milliseconds toastDuration{5000};
    // A toast that stays until it is replaced or the program ends.
    static constexpr std::chrono::milliseconds lastingToastDuration{24 * 3600 * 1000};
};

} // namespace velmaro
