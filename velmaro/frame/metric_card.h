#pragma once

#include "ui_kit/layout/card.h"

namespace uikit {
class Text;
}

namespace velmaro {

// A full-width card with a small upper-cased caption over a value (any
// widget): the gym's profile, the campaigns' figures.
class MetricCard : public uikit::Card {
    Q_OBJECT
public:
    MetricCard(const QString &caption, QWidget *value, QWidget *parent = nullptr);

    uikit::Text *caption() const { return _caption; }
    QWidget *value() const { return _value; }

private:
    uikit::Text *_caption;
    QWidget *_value;
};

} // namespace velmaro
