#pragma once

#include "velmaro/dashboard/dashboard_card.h"

namespace uikit {
class Button;
}

namespace velmaro {

// A dashboard card with one figure ("+12.50%", "18", "-"), and optionally
// the button "Visualizza" on its right.
class CounterCard : public DashboardCard {
    Q_OBJECT
public:
    CounterCard(const QString &caption, bool withViewButton, QWidget *parent = nullptr);

    void showFigure(const QString &text);
    // The figure shown; empty while busy.
    QString figure() const;
    // Null without the button.
    uikit::Button *viewButton() const { return _view; }

signals:
    void viewRequested();

private:
    uikit::Button *_view = nullptr;
};

} // namespace velmaro
