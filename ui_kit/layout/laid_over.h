#pragma once

#include <QVariant>
#include <QWidget>

namespace uikit {

// Marks a widget placed over its siblings on purpose (a badge astride an
// avatar's corner, a bar over a picture), as the kit's overlays, popovers and
// toasts are: whatever lies under it is meant to.
inline void setLaidOver(QWidget *widget, bool on = true) {
    widget->setProperty("uikitLaidOver", on);
}
inline bool isLaidOver(const QWidget *widget) { return widget->property("uikitLaidOver").toBool(); }

} // namespace uikit
