#pragma once

#include "ui_kit/feedback/dismiss_timer.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QVariantAnimation;

namespace uikit {

struct ToastContent {
    enum class Variant { primary, destructive };
    // The window's corner the toast sits in.
    enum class Corner { bottomRight, bottomLeft };

    Variant variant = Variant::primary;
    Corner corner = Corner::bottomRight;
    // No title: the description starts at the top.
    QString title;
    // Shown under the title; selectable when `selectable` is set.
    QString description;
    bool selectable = false;
    // Shown under the title instead of a text (the host takes ownership).
    QWidget *descriptionWidget = nullptr;
    int descriptionGap = 4;
    std::optional<QColor> background;
    std::optional<QColor> titleColor;
    // The title's colour while the light theme is in force (the dark one
    // keeps its own text colour); titleColor, when given, wins.
    std::optional<QColor> lightTitleColor;
    std::chrono::milliseconds duration = std::chrono::seconds(5);
};

// The toast area of one window, at its bottom right unless a toast asks for
// the bottom left; where that would cover a button of the sheet or dialog on
// top, at the first other corner that covers none. It shows one toast at a time: a new toast
// replaces the one on screen and restarts the timer. A toast whose content changes size, or under
// which a button of the sheet on top appears or moves, is placed again.
class ToastHost : public QWidget {
    Q_OBJECT
public:
    explicit ToastHost(QWidget *window);
    ~ToastHost() override;

    // The host installed on a widget's window, or nullptr.
    static ToastHost *of(QWidget *widget);

    // Shows a toast in place of the current one; returns its id.
    quint64 show(const ToastContent &content);
    // Removes the toast on screen at once.
    void hide();
    // Removes that toast only if it is still the one on screen.
    void hide(quint64 id);

    bool isShowing() const { return _current != nullptr; }
    quint64 currentId() const { return _currentId; }
    // The toast widget on screen (for tests and screenshots).
    QWidget *currentToast() const { return _current; }

    void setDismissTimer(std::unique_ptr<DismissTimer> timer);

signals:
    void toastShown(quint64 id);
    void toastHidden(quint64 id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _place();
    // Where the buttons of the sheet or dialog on top stand, in the window.
    QList<QRect> _actionsOnTop() const;
    // While a toast is shown: notice buttons and sheets that appear, move or
    // go, so that the toast moves off a button that came under it.
    void _watchActions(bool on);
    void _placeLater();

    QPointer<QWidget> _window;
    QWidget *_current = nullptr;
    quint64 _currentId = 0;
    quint64 _nextId = 1;
    ToastContent::Corner _corner = ToastContent::Corner::bottomRight;
    std::unique_ptr<DismissTimer> _timer;
    QVariantAnimation *_slide;
    qreal _slideOffset = 0;
    bool _watching = false;
    bool _placeQueued = false;
};

} // namespace uikit
