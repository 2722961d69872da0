#pragma once

#include "ui_kit/initialize.h"
#include "ui_kit/theme/animations.h"
#include "ui_kit/theme/theme_data.h"

#include <QApplication>
#include <QList>
#include <QWidget>

namespace testsupport {

// The themes of the program under test: a picture of a screen is taken in
// each of them. Empty: only in the theme in force.
inline QList<uikit::ThemeData> &pictureThemes() {
    static QList<uikit::ThemeData> themes;
    return themes;
}

// The kit with a theme and without animations, so that every open, close and
// fade is complete when the call returns. Pictures are taken in that theme
// alone unless the program's themes are given.
inline void useKit(const uikit::ThemeData &theme = uikit::lightSlate(),
                   QList<uikit::ThemeData> programThemes = {}) {
    uikit::setAnimationsEnabled(false);
    uikit::initialize(theme);
    pictureThemes() = std::move(programThemes);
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
