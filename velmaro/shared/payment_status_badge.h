#pragma once

#include "ui_kit/controls/badge.h"

namespace velmaro {

// A sale's payment state: "Saldata" in green, "Saldata in parte" in orange,
// "In sospeso" in red, each on a 10 % fill of its colour.
class PaymentStatusBadge : public uikit::Badge {
    Q_OBJECT
public:
    explicit PaymentStatusBadge(int completed, QWidget *parent = nullptr);

    void setCompleted(int completed);
    int completed() const { return _completed; }

    static QString label(int completed);
    // In the theme in force: a shade that reads on the page's background.
    static QColor color(int completed);

private:
    void _applyColors();
    int _completed;
};

} // namespace velmaro
