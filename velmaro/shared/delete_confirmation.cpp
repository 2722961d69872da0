#include "velmaro/shared/delete_confirmation.h"

#include "ui_kit/overlays/dialog.h"
#include "velmaro/frame/ui_utils.h"

#include <QPointer>

namespace velmaro {

namespace {

QCoro::Task<void> runDeletion(std::function<QCoro::Task<void>()> remove,
                              QPointer<uikit::Dialog> dialog, QPointer<uikit::Button> button) {
    try {
        co_await remove();
    } catch (...) {
        UiUtils::showDestructiveToast(std::current_exception());
        if (button) button->setLoading(false);
        if (dialog) {
            dialog->setDismissible(true);
            dialog->setCloseButtonVisible(true);
        }
        co_return;
    }
    if (dialog) dialog->done(true);
}

} // namespace

QCoro::Task<bool> confirmDeletion(QWidget *context, const QString &text,
                                  std::function<QCoro::Task<void>()> remove) {
    auto *dialog = new uikit::Dialog(context, QStringLiteral("Conferma eliminazione"), text);
    uikit::Button *confirm =
        dialog->addAction(QStringLiteral("Elimina"), uikit::Button::Variant::destructive);
    QPointer<uikit::Dialog> guard(dialog);
    QPointer<uikit::Button> button(confirm);
    QObject::connect(confirm, &QPushButton::clicked, dialog, [remove, guard, button] {
        // One deletion at a time: a second press while it runs does nothing.
        if (!button || button->isLoading()) return;
        button->setLoading(true);
        // Not closed half-way: the answer must tell whether the sale is gone.
        guard->setDismissible(false);
        guard->setCloseButtonVisible(false);
        runDeletion(remove, guard, button);
    });
    const QVariant result = co_await dialog->openAndWait();
    co_return result.toBool();
}

} // namespace velmaro
