#pragma once

#include <QString>

class QAbstractButton;
class QPainter;

namespace uikit {

// What Switch and Checkbox share: the set-up of a checkable button with a
// label on its right, and that label.
constexpr int toggleLabelGap = 8;
void initToggle(QAbstractButton *b, const QString &label);
void drawToggleLabel(QPainter &p, const QAbstractButton *b, int x);
// The label's width with the gap before it (0 without a label).
int toggleLabelWidth(const QAbstractButton *b);

} // namespace uikit
