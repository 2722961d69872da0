#pragma once

#include "velmaro_core/models/validation_result.h"

#include <QColor>
#include <QWidget>

namespace uikit {
class CrossFade;
}

namespace velmaro {

// A member's validation at a glance: expanded, a coloured box with an icon
// and the warnings (or "Buon allenamento!"); compact, a coloured bar 4 by 40.
class ValidationBadge : public QWidget {
    Q_OBJECT
public:
    ValidationBadge(const ValidationResult &result, bool expanded, QWidget *parent = nullptr);

    void setResult(const ValidationResult &result);
    const ValidationResult &result() const { return _result; }
    bool isExpanded() const { return _expanded; }

    // Red for notValid, amber for warnings, green for valid (Material 500).
    static QColor colorFor(ValidationResponse response);
    // The expanded box's fill: the same hues, the green and the red a shade
    // darker, just enough for its white text to read at 4.5:1.
    static QColor boxColorFor(ValidationResponse response);
    // White, but a dark text on amber.
    static QColor textColorFor(ValidationResponse response);
    static QString iconFor(ValidationResponse response);
    // The warnings' labels joined by ", ", or "Buon allenamento!" without warnings.
    static QString textFor(const ValidationResult &result);

    static constexpr int barWidth = 4, barHeight = 40, maxTextWidth = 350;

private:
    QWidget *_build() const;

    ValidationResult _result;
    bool _expanded;
    uikit::CrossFade *_fade;
};

} // namespace velmaro
