#pragma once

#include "ui_kit/overlays/overlay.h"

#include <QTimer>

#include <chrono>

namespace sorvik {

class EntryResponseWidget;

// The modal layer that holds one result over the main screen: inset by a
// fifth of the window's width at the sides and 30 (scaled with the screen)
// at the top and bottom. A
// click outside closes it, like any modal layer. Once closed it stays, hidden,
// for the next entry to show in.
class EntryResponseDialog : public uikit::Overlay {
    Q_OBJECT
public:
    EntryResponseDialog(QWidget *context, EntryResponseWidget *content);

    EntryResponseWidget *content() const { return _content; }

    // Opens and closes itself after the given time, unless closed before: a
    // close planned for an earlier opening never takes this one.
    void openFor(std::chrono::milliseconds shownFor);

    static constexpr int verticalInset = 30;

protected:
    QRect panelGeometry(qreal progress) const override;
    bool fadesPanel() const override { return true; }

private:
    EntryResponseWidget *_content;
    QTimer _close;
};

} // namespace sorvik
