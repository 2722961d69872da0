#pragma once

#include "ui_kit/controls/badge.h"

namespace velmaro {

// "In arrivo": marks a feature that is not offered yet.
class ComingSoonBadge : public uikit::Badge {
    Q_OBJECT
public:
    explicit ComingSoonBadge(QWidget *parent = nullptr)
        : uikit::Badge(QStringLiteral("In arrivo"), uikit::Badge::Variant::muted, parent) {
        setWeight(500);
    }
};

} // namespace velmaro
