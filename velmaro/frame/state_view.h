#pragma once

#include "ui_kit/theme/palette.h"

#include <QString>

class QWidget;

namespace velmaro {

// Sizes of the empty-list and error views by their compact flag.
struct StateViewMetrics {
    int iconSize, gap, padding;
    static StateViewMetrics of(bool compact) {
        return compact ? StateViewMetrics{32, 8, 20} : StateViewMetrics{56, 12, 60};
    }
};

// Lays a centred icon, a gap and the message into w.
void buildStateView(QWidget *w, const QString &icon, uikit::Role iconRole, const QString &message,
                    bool compact);

} // namespace velmaro
