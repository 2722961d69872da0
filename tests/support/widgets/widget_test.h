#pragma once

#include "ui_kit/initialize.h"
#include "ui_kit/theme/animations.h"
#include "ui_kit/theme/theme_data.h"

#include <QApplication>
#include <QWidget>

namespace testsupport {

// The kit with a theme and without animations, so that every open, close and
// fade is complete when the call returns.
inline void useKit(const uikit::ThemeData &theme = uikit::lightSlate()) {
    uikit::setAnimationsEnabled(false);
    uikit::initialize(theme);
}

// A shown top-level window of a fixed size, the host of overlays and toasts.
class TestWindow : public QWidget {
public:
    explicit TestWindow(QSize size = {1000, 700}) {
        resize(size);
        show();
        QApplication::processEvents();
    }
};

inline void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace testsupport
