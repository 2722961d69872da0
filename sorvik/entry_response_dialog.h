#pragma once

#include "ui_kit/overlays/overlay.h"

namespace sorvik {

class EntryResponseWidget;

// The modal layer that holds one result over the main screen: inset by a
// fifth of the window's width at the sides and 30 (scaled with the screen)
// at the top and bottom. A
// click outside closes it, like any modal layer.
class EntryResponseDialog : public uikit::Overlay {
    Q_OBJECT
public:
    EntryResponseDialog(QWidget *context, EntryResponseWidget *content);

    EntryResponseWidget *content() const { return _content; }

    static constexpr int verticalInset = 30;

protected:
    QRect panelGeometry(qreal progress) const override;
    bool fadesPanel() const override { return true; }

private:
    EntryResponseWidget *_content;
};

} // namespace sorvik
