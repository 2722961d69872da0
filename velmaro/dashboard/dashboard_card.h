#pragma once

#include "ui_kit/layout/card.h"

class QHBoxLayout;

namespace uikit {
class CrossFade;
class Text;
} // namespace uikit

namespace velmaro {

// A card of the dashboard: its title with room for controls on the right,
// and a body that shows a centred progress bar while the card's data is
// being fetched.
class DashboardCard : public uikit::Card {
    Q_OBJECT
public:
    explicit DashboardCard(const QString &caption, QWidget *parent = nullptr);

    uikit::Text *title() const { return _title; }
    // Controls beside the title, aligned right.
    QHBoxLayout *headerActions() const { return _actions; }
    // A widget at the right edge, centred on the card's height (beside both
    // the title and the body).
    void setSideWidget(QWidget *widget);

    void showBusy();
    // Takes ownership of the widget, in place of what the body showed.
    void showContent(QWidget *content);
    bool isBusy() const { return _busy; }
    QWidget *content() const;

private:
    uikit::Text *_title;
    QHBoxLayout *_actions;
    QHBoxLayout *_row;
    uikit::CrossFade *_body;
    bool _busy = false;
};

} // namespace velmaro
