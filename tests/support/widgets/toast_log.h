#pragma once

#include "ui_kit/controls/text.h"
#include "ui_kit/feedback/dismiss_timer.h"
#include "ui_kit/feedback/toast_host.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRect>
#include <QStringList>

#include <memory>

namespace testsupport {

// A toast timer that never fires. A test that looks at a toast (its place, its
// picture in both themes) holds it, so a slow machine cannot outlast the
// toast's five seconds before the test has looked.
struct HeldDismissTimer : uikit::DismissTimer {
    void start(std::chrono::milliseconds, std::function<void()>) override {}
    void stop() override {}
};

inline void holdToasts(uikit::ToastHost *host) {
    host->setDismissTimer(std::make_unique<HeldDismissTimer>());
}

// The toast on screen: its title, then its description (empty without one).
inline QStringList toastTexts(uikit::ToastHost *host) {
    QStringList out;
    QWidget *toast = host ? host->currentToast() : nullptr;
    if (!toast) return out;
    for (const char *name : {"toastTitle", "toastDescription"})
        if (auto *t = toast->findChild<QLabel *>(QString::fromLatin1(name))) out << t->text();
    return out;
}

// The visible buttons of `sheet` that the toast on screen covers (its shadow
// left out), each by its text or tool tip; "toast outside the window" when it
// does not lie within `window`.
inline QStringList buttonsUnderToast(uikit::ToastHost *host, QWidget *window, QWidget *sheet) {
    QStringList out;
    if (!host || !host->isShowing()) return {QStringLiteral("no toast")};
    constexpr int shadow = 16;
    const QRect toast = QRect(host->mapTo(window, QPoint(0, 0)), host->size())
                            .adjusted(shadow, shadow, -shadow, -shadow);
    if (!window->rect().contains(toast)) out << QStringLiteral("toast outside the window");
    for (auto *b : sheet->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(window)) continue;
        if (QRect(b->mapTo(window, QPoint(0, 0)), b->size()).intersects(toast))
            out << (b->text().isEmpty() ? b->toolTip() : b->text());
    }
    return out;
}

// Every toast a window's toast area shows, title and description, in order.
struct ToastLog {
    QStringList titles, descriptions;

    explicit ToastLog(uikit::ToastHost *host) {
        _connection =
            QObject::connect(host, &uikit::ToastHost::toastShown, host, [this, host](quint64) {
                QWidget *toast = host->currentToast();
                auto text = [toast](const char *name) {
                    auto *t = toast->findChild<uikit::Text *>(QString::fromLatin1(name));
                    return t ? t->text() : QString();
                };
                titles << text("toastTitle");
                descriptions << text("toastDescription");
            });
    }
    ~ToastLog() { QObject::disconnect(_connection); }
    ToastLog(const ToastLog &) = delete;
    ToastLog &operator=(const ToastLog &) = delete;

    bool hasTitle(const QString &title) const { return titles.contains(title); }

private:
    QMetaObject::Connection _connection;
};

} // namespace testsupport
