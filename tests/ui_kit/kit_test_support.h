#pragma once

#include "ui_kit/initialize.h"
#include "ui_kit/theme/animations.h"
#include "ui_kit/theme/theme_data.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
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

// Saves a picture of the widget as screenshots/<name>.png in the build tree.
inline QString saveScreenshot(QWidget *w, const QString &name) {
    settle();
    // A window never cuts its content: it grows to what its layout asks for.
    if (w->isWindow() && w->layout()) {
        w->resize(w->size().expandedTo(w->layout()->totalSizeHint()));
        settle();
    }
    const QString dir = QStringLiteral(VELMARO_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    w->grab().save(path);
    return path;
}

} // namespace testsupport
